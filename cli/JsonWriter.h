#pragma once
// A JSON value written out as it is built, members and elements in the order they are added, on
// one line: what talmoor-stamp's --json lines are made with, straight into their text rather than
// through a document built first, since a pipeline asks for one line per file.

#include <cstdint>
#include <string>
#include <string_view>

class TJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the object member whose value comes next.
    void Key(std::string_view name);

    void String(std::string_view text);
    void Number(int64_t value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return FText; }

private:
    // A comma before every member and element but the first of its object or array.
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);

    std::string FText;
    bool FAfterValue = false;
};

// The text as a JSON string, quotes included: UTF-8 as it is, the quote, the backslash and the
// control characters escaped, and U+FFFD for each byte that cannot start a character and for each
// character cut short.
void AppendJsonString(std::string& json, std::string_view text);

#include "JsonWriter.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// A UTF-8 character under way: how many bytes it still needs, and the range its next one must
// lie in (narrower after some first bytes, which keeps out overlong forms, surrogates and code
// points past U+10FFFF).
struct TCharacterRest {
    int Bytes = 0;
    unsigned char Lowest = 0x80;
    unsigned char Highest = 0xBF;
};

// What a byte that starts a character leaves to come; no bytes for one that cannot start one.
TCharacterRest RestAfterFirst(unsigned char first) {
    if (first >= 0xC2 && first <= 0xDF) {
        return {1, 0x80, 0xBF};
    }
    if (first == 0xE0) {
        return {2, 0xA0, 0xBF}; // no overlong form
    }
    if (first == 0xED) {
        return {2, 0x80, 0x9F}; // no surrogate
    }
    if (first >= 0xE1 && first <= 0xEF) {
        return {2, 0x80, 0xBF};
    }
    if (first == 0xF0) {
        return {3, 0x90, 0xBF}; // no overlong form
    }
    if (first == 0xF4) {
        return {3, 0x80, 0x8F}; // nothing past U+10FFFF
    }
    if (first >= 0xF1 && first <= 0xF3) {
        return {3, 0x80, 0xBF};
    }
    return {};
}

void AppendAscii(std::string& json, char character) {
    switch (character) {
    case '"':
        json += "\\\"";
        return;
    case '\\':
        json += "\\\\";
        return;
    case '\b':
        json += "\\b";
        return;
    case '\f':
        json += "\\f";
        return;
    case '\n':
        json += "\\n";
        return;
    case '\r':
        json += "\\r";
        return;
    case '\t':
        json += "\\t";
        return;
    default:
        break;
    }
    if (static_cast<unsigned char>(character) < 0x20) {
        constexpr std::string_view digits = "0123456789abcdef";
        const auto code = static_cast<unsigned char>(character);
        json += "\\u00";
        json += digits[code >> 4];
        json += digits[code & 0x0F];
        return;
    }
    json += character;
}

} // namespace

void AppendJsonString(std::string& json, std::string_view text) {
    json += '"';
    // Where the last whole character ends: a character cut short is taken back to there.
    size_t whole = json.size();
    TCharacterRest rest;
    for (size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (rest.Bytes == 0) {
            if (byte < 0x80) {
                AppendAscii(json, text[index]);
            } else if ((rest = RestAfterFirst(byte)).Bytes > 0) {
                json += text[index];
                continue;
            } else {
                json += Replacement;
            }
            whole = json.size();
            continue;
        }
        if (byte < rest.Lowest || byte > rest.Highest) {
            // The character is cut short here; this byte may start the next one.
            json.resize(whole);
            json += Replacement;
            whole = json.size();
            rest = {};
            --index;
            continue;
        }
        json += text[index];
        rest = {rest.Bytes - 1};
        if (rest.Bytes == 0) {
            whole = json.size();
        }
    }
    if (rest.Bytes > 0) {
        json.resize(whole);
        json += Replacement;
    }
    json += '"';
}

void TJsonWriter::BeforeValue() {
    if (FAfterValue) {
        FText += ',';
    }
    FAfterValue = true;
}

void TJsonWriter::Open(char bracket) {
    BeforeValue();
    FText += bracket;
    FAfterValue = false;
}

void TJsonWriter::Close(char bracket) {
    FText += bracket;
    FAfterValue = true;
}

void TJsonWriter::BeginObject() {
    Open('{');
}

void TJsonWriter::EndObject() {
    Close('}');
}

void TJsonWriter::BeginArray() {
    Open('[');
}

void TJsonWriter::EndArray() {
    Close(']');
}

void TJsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendJsonString(FText, name);
    FText += ':';
    FAfterValue = false;
}

void TJsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendJsonString(FText, text);
}

void TJsonWriter::Number(int64_t value) {
    BeforeValue();
    FText += std::to_string(value);
}

void TJsonWriter::Bool(bool value) {
    BeforeValue();
    FText += value ? "true" : "false";
}

void TJsonWriter::Null() {
    BeforeValue();
    FText += "null";
}

// The JSON the tool writes by hand: strings as a JSON library writes them with invalid UTF-8
// replaced (which the fuzz target holds it to over any bytes), and members and elements in order.

#include "JsonWriter.h"

#include <gtest/gtest.h>

namespace {

struct TStringCase {
    std::string Text;
    std::string Json;
};

TEST(JsonWriterTest, StringsKeepUtf8AndReplaceWhatIsNot) {
    const std::string replaced = "\xEF\xBF\xBD";
    const TStringCase cases[] = {
        {"", "\"\""},
        {"plain.exe", "\"plain.exe\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x7F", "\"\x7F\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE\""},
        {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        // A byte that cannot start a character: one replacement each.
        {"a\x80z", "\"a" + replaced + "z\""},
        {"\xC0\xC1\xF5\xFF", "\"" + replaced + replaced + replaced + replaced + "\""},
        // A character cut short by a byte that does not belong: the character is replaced, the
        // byte starts over.
        {std::string("\xE2\x82") + 'A', "\"" + replaced + "A\""},
        {"\xE2\x82\xC3\xA9", "\"" + replaced + "\xC3\xA9\""},
        // Overlong forms, a surrogate, past U+10FFFF: cut short at their second byte.
        {"\xE0\x80\x80", "\"" + replaced + replaced + replaced + "\""},
        {"\xED\xA0\x80", "\"" + replaced + replaced + replaced + "\""},
        {"\xF4\x90\x80\x80", "\"" + replaced + replaced + replaced + replaced + "\""},
        // Cut short by the end of the text: one replacement.
        {"end\xF0\x9F\x8E", "\"end" + replaced + "\""},
    };
    for (const TStringCase& sample : cases) {
        SCOPED_TRACE(sample.Json);
        std::string json;
        AppendJsonString(json, sample.Text);
        EXPECT_EQ(json, sample.Json);
    }
}

TEST(JsonWriterTest, MembersAndElementsComeInOrderWithCommasBetween) {
    TJsonWriter json;
    json.BeginObject();
    json.Key("path");
    json.String("a.exe");
    json.Key("version");
    json.Number(-2147483648LL);
    json.Key("old");
    json.BeginObject();
    json.Key("consistent");
    json.Bool(true);
    json.Key("pe");
    json.Null();
    json.EndObject();
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.Key("writes");
    json.BeginArray();
    json.BeginObject();
    json.Key("offset");
    json.Number(3143400);
    json.EndObject();
    json.Bool(false);
    json.EndArray();
    json.EndObject();
    EXPECT_EQ(json.Text(),
              "{\"path\":\"a.exe\",\"version\":-2147483648,\"old\":{\"consistent\":true,"
              "\"pe\":null},\"empty\":[],\"writes\":[{\"offset\":3143400},false]}");
}

} // namespace

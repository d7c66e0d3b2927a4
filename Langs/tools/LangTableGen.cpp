// Turns a language pack's text table into the C++ table the pack compiles.
//
//   jux_langtable_gen <texts.txt> <out.inc> <code page> <count>
//
// The table is UTF-8, one text a line: the id, blanks, then the text in double
// quotes (escapes \" \\ \t). Blank lines and lines starting with '#' are
// skipped. The ids are 0 to count - 1, each once and in order, and no text is
// empty: a pack has a text for every id below its count. The texts are stored
// in the given code page; a character the code page lacks is an error, so a
// pack never holds a text it cannot give back.
#include "CJuxString.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
    std::string path;
    int lineNumber = 0;
    std::vector<std::string> texts;  // index = id
    std::vector<int> lines;          // where each text was read
};

bool Fail(const Table& table, const std::string& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", table.path.c_str(), table.lineNumber, message.c_str());
    return false;
}

bool ParseQuoted(Table& table, const std::string& line, size_t pos, std::string& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return Fail(table, "expected the text in double quotes");
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            if (line.find_first_not_of(" \t\r", pos + 1) != std::string::npos)
                return Fail(table, "text after the closing quote");
            return true;
        }
        if (c == '\\') {
            if (++pos == line.size())
                break;
            switch (line[pos]) {
            case '"': c = '"'; break;
            case '\\': c = '\\'; break;
            case 't': c = '\t'; break;
            default: return Fail(table, "unknown escape");
            }
        }
        text += c;
    }
    return Fail(table, "missing closing quote");
}

bool ParseLine(Table& table, const std::string& line)
{
    size_t pos = line.find_first_not_of(" \t\r");
    if (pos == std::string::npos || line[pos] == '#')
        return true;
    size_t digits = line.find_first_not_of("0123456789", pos);
    if (digits == pos || digits == std::string::npos || digits - pos > 6)
        return Fail(table, "expected an id");
    const size_t id = std::stoul(line.substr(pos, digits - pos));
    if (id != table.texts.size())
        return Fail(table, "expected id " + std::to_string(table.texts.size()));
    std::string text;
    if (!ParseQuoted(table, line, line.find_first_not_of(" \t", digits), text))
        return false;
    if (text.empty())
        return Fail(table, "empty text");
    table.texts.push_back(text);
    table.lines.push_back(table.lineNumber);
    return true;
}

// The text's bytes in the code page, or false when it does not survive the
// trip there and back.
bool Encode(Table& table, const std::string& utf8, int codePage, std::string& out)
{
    CJuxString text(utf8.c_str(), 65001);
    for (int i = 0; i < text.GetLength(); ++i)
        if (text.GetUnits()[i] == 0xFFFD)
            return Fail(table, "text is not valid UTF-8");
    if (codePage == 65001) {
        out = utf8;
        return true;
    }
    unsigned char* bytes = text.GetBuffer(codePage);
    bool same = bytes && CJuxString(bytes, codePage) == text;
    if (same)
        out = reinterpret_cast<const char*>(bytes);
    text.FreeBuffer(bytes);
    return same || Fail(table, "text has a character outside code page " + std::to_string(codePage));
}

// A C string literal of the bytes; octal escapes never swallow a next digit.
std::string Literal(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s texts.txt out.inc codepage count\n", argv[0]);
        return 2;
    }
    Table table;
    table.path = argv[1];
    const int codePage = std::atoi(argv[3]);
    const size_t count = std::strtoul(argv[4], nullptr, 10);
    if (codePage != 65001 && codePage != 1251) {
        std::fprintf(stderr, "unsupported code page %s\n", argv[3]);
        return 2;
    }
    if (count == 0) {
        std::fprintf(stderr, "bad text count %s\n", argv[4]);
        return 2;
    }

    std::ifstream in(table.path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", table.path.c_str());
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        ++table.lineNumber;
        if (!ParseLine(table, line))
            return 1;
    }
    if (table.texts.size() != count) {
        Fail(table, "expected " + std::to_string(count) + " texts, ids 0 to " + std::to_string(count - 1) + ", found " +
                        std::to_string(table.texts.size()));
        return 1;
    }

    std::ostringstream inc;
    inc << "// Generated from " << table.path << "; edit that file instead.\n"
        << "constexpr int kCodePage = " << codePage << ";\n"
        << "const char* const kTexts[] = {\n";
    for (size_t id = 0; id < count; ++id) {
        std::string bytes;
        table.lineNumber = table.lines[id];
        if (!Encode(table, table.texts[id], codePage, bytes))
            return 1;
        inc << "    " << Literal(bytes) << ",  // " << id << "\n";
    }
    inc << "};\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << inc.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}

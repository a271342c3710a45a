// vellmark-tables: turns the game's list of numbered things (names/game_names.txt) into one
// index-only header per kind (names/) and the holders and tables that the game tables library
// compiles (game/tables/). Run by the build; any fault in the list stops the build with
// "file:line: what is wrong".
//
//   vellmark-tables <list file> <output root> [<test list file>]
//
// The test list (names/test_names.txt) names what only the demo's and the tests' data place: its
// sections carry no settings (the game list's bounds hold), its entries no attributes, and none
// of its indices or names may be the game's. Its names go into one header, names/test_names.h,
// in the kinds' namespaces, so that only code that includes it sees them.
//
// Files are rewritten only when their text changes, so an edit of one entry recompiles only
// what includes the kind it touches.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Kind
{
    const char* section; // name in the list: "[sprite ...]"
    const char* header;  // generated header
    const char* space;   // C++ namespace of the names
    const char* neutral; // prefix of the neutral name, documented in the list
};

// The order of the kinds is the order of the sections in the list.
constexpr std::array<Kind, 8> kKinds = {{
    {"sprite", "sprites.h", "spr", "Sprite"},
    {"background", "backgrounds.h", "bg", "Background"},
    {"object", "objects.h", "obj", "Object"},
    {"room", "rooms.h", "rm", "Room"},
    {"sound", "sounds.h", "snd", "Sound"},
    {"font", "fonts.h", "fnt", "Font"},
    {"global", "globals.h", "glb", "global"},
    {"variable", "variables.h", "var", "Variable"},
}};
constexpr int kObjectKind = 2;

struct Entry
{
    int index = 0;
    std::string name;
    bool constant = false;
    std::optional<int> parent;
    std::string comment;
    int line = 0;
};

struct Section
{
    bool present = false;
    int line = 0;
    int first = 0; // the lowest index the kind names (the runtime's own numbers lie below)
    int capacity = 0;
    std::optional<int> constants;
    std::vector<Entry> entries;
};

// Identifiers that the generated headers define beside the names.
const std::set<std::string> kReservedNames = {"kFirst", "kCapacity", "kConstantCount", "kConstants", "kParents",
                                              "constant"};

const std::set<std::string> kCppKeywords = {
    "alignas", "alignof",   "and",    "asm",     "auto",      "bool",     "break",   "case",
    "catch",   "char",      "class",  "const",   "constexpr", "continue", "default", "delete",
    "do",      "double",    "else",   "enum",    "explicit",  "export",   "extern",  "false",
    "float",   "for",       "friend", "goto",    "if",        "inline",   "int",     "long",
    "mutable", "namespace", "new",    "not",     "operator",  "or",       "private", "protected",
    "public",  "register",  "return", "short",   "signed",    "sizeof",   "static",  "struct",
    "switch",  "template",  "this",   "throw",   "true",      "try",      "typedef", "typename",
    "union",   "unsigned",  "using",  "virtual", "void",      "volatile", "while",   "xor"};

class ListReader
{
public:
    // A test list's sections take their bounds from the game list's.
    ListReader(std::string path, bool testList) : m_path(std::move(path)), m_testList(testList) {}

    bool read(std::array<Section, kKinds.size()>& sections)
    {
        std::ifstream in(m_path);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", m_path.c_str());
            return false;
        }
        std::string text;
        int current = -1;
        for (int line = 1; std::getline(in, text); ++line) {
            std::string comment;
            if (size_t hash = text.find('#'); hash != std::string::npos) {
                comment = trim(text.substr(hash + 1));
                text.resize(hash);
            }
            std::istringstream words(text);
            std::vector<std::string> parts;
            for (std::string word; words >> word;)
                parts.push_back(word);
            if (parts.empty())
                continue;
            if (parts[0].front() == '[')
                current = readSection(text, line, sections);
            else if (current < 0)
                fail(line, "entry before the first section");
            else
                readEntry(parts, comment, line, sections[current]);
        }
        return m_ok;
    }

    bool ok() const { return m_ok; }
    void fail(int line, const std::string& what)
    {
        std::fprintf(stderr, "%s:%d: %s\n", m_path.c_str(), line, what.c_str());
        m_ok = false;
    }

private:
    static std::string trim(const std::string& s)
    {
        size_t b = s.find_first_not_of(" \t\r");
        size_t e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }

    static std::optional<int> number(const std::string& s)
    {
        if (s.empty() || s.size() > 9)
            return std::nullopt;
        size_t start = s[0] == '-' ? 1 : 0;
        if (start == s.size() || !std::all_of(s.begin() + start, s.end(), ::isdigit))
            return std::nullopt;
        return std::stoi(s);
    }

    int readSection(const std::string& text, int line, std::array<Section, kKinds.size()>& sections)
    {
        std::string body = trim(text);
        if (body.back() != ']') {
            fail(line, "a section line ends with ']'");
            return -1;
        }
        std::istringstream words(body.substr(1, body.size() - 2));
        std::string kindName;
        words >> kindName;
        auto kind =
            std::find_if(kKinds.begin(), kKinds.end(), [&](const Kind& k) { return kindName == k.section; });
        if (kind == kKinds.end()) {
            fail(line, "unknown kind '" + kindName + "'");
            return -1;
        }
        int k = int(kind - kKinds.begin());
        Section& section = sections[k];
        if (section.present) {
            fail(line,
                 "second [" + kindName + "] section (first on line " + std::to_string(section.line) + ")");
            return -1;
        }
        section.present = true;
        section.line = line;
        if (m_testList) {
            if (std::string setting; words >> setting)
                fail(line, "a test list's section takes no setting ('" + setting + "')");
            return k;
        }
        for (std::string setting; words >> setting;) {
            size_t eq = setting.find('=');
            const int value = eq == std::string::npos ? -1 : number(setting.substr(eq + 1)).value_or(-1);
            std::string key = setting.substr(0, eq);
            if (value < 0)
                fail(line, "'" + setting + "' is not a setting of a non-negative number");
            else if (key == "capacity")
                section.capacity = value;
            else if (key == "first")
                section.first = value;
            else if (key == "constants")
                section.constants = value;
            else
                fail(line, "unknown setting '" + key + "'");
        }
        if (section.capacity <= 0)
            fail(line, "section without a capacity");
        return k;
    }

    void readEntry(const std::vector<std::string>& parts, const std::string& comment, int line,
                   Section& section)
    {
        Entry entry;
        entry.line = line;
        entry.comment = comment;
        std::optional<int> index = number(parts[0]);
        if (!index) {
            fail(line, "'" + parts[0] + "' is not an index");
            return;
        }
        entry.index = *index;
        if (parts.size() < 2) {
            fail(line, "entry without a name");
            return;
        }
        entry.name = parts[1];
        if (m_testList && parts.size() > 2) {
            fail(line, "a test list's entry takes no attribute ('" + parts[2] + "')");
            return;
        }
        for (size_t i = 2; i < parts.size(); ++i) {
            if (parts[i] == "const")
                entry.constant = true;
            else if (parts[i].rfind("parent=", 0) == 0 && number(parts[i].substr(7)))
                entry.parent = number(parts[i].substr(7));
            else
                fail(line, "unknown attribute '" + parts[i] + "'");
        }
        section.entries.push_back(std::move(entry));
    }

    std::string m_path;
    bool m_testList;
    bool m_ok = true;
};

bool isIdentifier(const std::string& name)
{
    if (name.empty() || !(std::isalpha(uint8_t(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}

// Every fault the list can hold: names that are no identifiers, two entries with one name or
// one index, indices beyond the kind's capacity, a constant count that differs from the
// section's, parents that are not listed objects or that close a cycle.
void check(ListReader& reader, std::array<Section, kKinds.size()>& sections)
{
    for (size_t k = 0; k < kKinds.size(); ++k) {
        Section& section = sections[k];
        if (!section.present) {
            reader.fail(0, std::string("no [") + kKinds[k].section + "] section");
            continue;
        }
        std::map<std::string, int> byName;
        std::map<int, int> byIndex;
        int constants = 0;
        for (const Entry& e : section.entries) {
            const std::string what = std::string(kKinds[k].section) + " " + std::to_string(e.index);
            if (!isIdentifier(e.name) || kCppKeywords.count(e.name) || kReservedNames.count(e.name))
                reader.fail(e.line, what + ": '" + e.name + "' cannot be a name");
            if (e.index < section.first || e.index >= section.capacity)
                reader.fail(e.line, what + " lies outside " + std::to_string(section.first) + ".." +
                                        std::to_string(section.capacity - 1));
            if (auto [it, fresh] = byName.emplace(e.name, e.line); !fresh)
                reader.fail(e.line, what + ": name " + e.name + " already used on line " +
                                        std::to_string(it->second));
            if (auto [it, fresh] = byIndex.emplace(e.index, e.line); !fresh)
                reader.fail(e.line, what + " already listed on line " + std::to_string(it->second));
            if (e.parent && int(k) != kObjectKind)
                reader.fail(e.line, what + ": only objects have parents");
            constants += e.constant;
        }
        if (section.constants && *section.constants != constants)
            reader.fail(section.line, std::string(kKinds[k].section) + ": " + std::to_string(constants) +
                                          " entries marked const, the section says " +
                                          std::to_string(*section.constants));
        if (!section.constants && constants)
            reader.fail(section.line, std::string(kKinds[k].section) + ": constants without a count");
    }

    Section& objects = sections[kObjectKind];
    std::map<int, const Entry*> byIndex;
    for (const Entry& e : objects.entries)
        byIndex.emplace(e.index, &e);
    for (const Entry& e : objects.entries) {
        if (!e.parent)
            continue;
        if (!byIndex.count(*e.parent)) {
            reader.fail(e.line, "object " + std::to_string(e.index) + ": parent " +
                                    std::to_string(*e.parent) + " is not a listed object");
            continue;
        }
        // Walk up; more steps than there are objects means the chain returns to itself.
        const Entry* at = &e;
        for (size_t steps = 0; at && at->parent; ++steps) {
            if (steps > objects.entries.size()) {
                reader.fail(e.line, "object " + std::to_string(e.index) + ": its parent chain is a cycle");
                break;
            }
            auto next = byIndex.find(*at->parent);
            at = next == byIndex.end() ? nullptr : next->second;
        }
    }
}

// A test list's entries: identifiers, each name and index once, inside the game list's bounds,
// and neither an index nor a name that the game list holds (a test thing at a game index would
// stand in for a game thing; a shared name would not compile).
void checkTestList(ListReader& reader, const std::array<Section, kKinds.size()>& game,
                   const std::array<Section, kKinds.size()>& test)
{
    for (size_t k = 0; k < kKinds.size(); ++k) {
        std::map<std::string, int> byName;
        std::map<int, int> byIndex;
        for (const Entry& e : game[k].entries) {
            byName.emplace(e.name, -e.line);
            byIndex.emplace(e.index, -e.line);
        }
        const auto where = [](int line) {
            return line < 0 ? "in the game list on line " + std::to_string(-line) : "on line " + std::to_string(line);
        };
        for (const Entry& e : test[k].entries) {
            const std::string what = std::string(kKinds[k].section) + " " + std::to_string(e.index);
            if (!isIdentifier(e.name) || kCppKeywords.count(e.name) || kReservedNames.count(e.name))
                reader.fail(e.line, what + ": '" + e.name + "' cannot be a name");
            if (e.index < game[k].first || e.index >= game[k].capacity)
                reader.fail(e.line, what + " lies outside " + std::to_string(game[k].first) + ".." +
                                        std::to_string(game[k].capacity - 1));
            if (auto [it, fresh] = byName.emplace(e.name, e.line); !fresh)
                reader.fail(e.line, what + ": name " + e.name + " already used " + where(it->second));
            if (auto [it, fresh] = byIndex.emplace(e.index, e.line); !fresh)
                reader.fail(e.line, what + " already listed " + where(it->second));
        }
    }
}

constexpr char kGeneratedLine[] =
    "// Generated by vellmark-tables from names/game_names.txt; edit the list, not this file.\n";

std::vector<const Entry*> sortedEntries(const Section& section, bool constantsOnly)
{
    std::vector<const Entry*> sorted;
    for (const Entry& e : section.entries)
        if (!constantsOnly || e.constant)
            sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->index < b->index; });
    return sorted;
}

// The index-only header of a kind: its bounds and its names, nothing the runtime defines.
std::string headerText(const Kind& kind, const Section& section)
{
    std::ostringstream out;
    out << kGeneratedLine << "#pragma once\n\nnamespace " << kind.space << " {\n\n";
    if (section.first > 0)
        out << "inline constexpr int kFirst = " << section.first << ";\n";
    out << "inline constexpr int kCapacity = " << section.capacity << ";\n\n";
    for (const Entry* e : sortedEntries(section, false)) {
        out << "inline constexpr int " << e->name << " = " << e->index << ";";
        if (!e->comment.empty())
            out << " // " << e->comment;
        out << "\n";
    }
    out << "\n} // namespace " << kind.space << "\n";
    return out.str();
}

// The test list's names, every kind in the namespace of its game names.
std::string testHeaderText(const std::array<Section, kKinds.size()>& test)
{
    std::ostringstream out;
    out << "// Generated by vellmark-tables from names/test_names.txt; edit the list, not this file.\n"
        << "#pragma once\n";
    for (size_t k = 0; k < kKinds.size(); ++k) {
        if (test[k].entries.empty())
            continue;
        out << "\nnamespace " << kKinds[k].space << " {\n\n";
        for (const Entry* e : sortedEntries(test[k], false)) {
            out << "inline constexpr int " << e->name << " = " << e->index << ";";
            if (!e->comment.empty())
                out << " // " << e->comment;
            out << "\n";
        }
        out << "\n} // namespace " << kKinds[k].space << "\n";
    }
    return out.str();
}

// The value holders of the names marked "const", every kind in one header of the game tables.
std::string constantsHeaderText(const std::array<Section, kKinds.size()>& sections)
{
    std::ostringstream out;
    out << kGeneratedLine << "#pragma once\n\n#include \"game/tables/game_constant.h\"\n";
    for (size_t k = 0; k < kKinds.size(); ++k)
        if (sections[k].constants.value_or(0) > 0)
            out << "#include \"names/" << kKinds[k].header << "\"\n";
    for (size_t k = 0; k < kKinds.size(); ++k) {
        const Section& section = sections[k];
        if (section.constants.value_or(0) == 0)
            continue;
        out << "\nnamespace " << kKinds[k].space << " {\n\n"
            << "inline constexpr int kConstantCount = " << *section.constants << ";\n\n"
            << "// The static constant holders: none until the simulation binds them.\nnamespace constant {\n";
        for (const Entry* e : sortedEntries(section, true))
            out << "extern gml::GMLVarHandle " << e->name << ";\n";
        out << "} // namespace constant\n\n"
               "// The constants in ascending index, the order in which they are bound and released.\n"
               "extern const GameConstant kConstants[kConstantCount];\n\n} // namespace "
            << kKinds[k].space << "\n";
    }
    return out.str();
}

std::string parentsHeaderText()
{
    std::ostringstream out;
    out << kGeneratedLine
        << "#pragma once\n\n#include <cstdint>\n\n#include \"names/objects.h\"\n\nnamespace obj {\n\n"
           "// Parent object index of every object, -1 for none.\n"
           "extern const int16_t kParents[kCapacity];\n\n} // namespace obj\n";
    return out.str();
}

std::string parentsText(const Section& objects)
{
    std::vector<int> parents(size_t(objects.capacity), -1);
    for (const Entry& e : objects.entries)
        if (e.parent)
            parents[size_t(e.index)] = *e.parent;
    std::ostringstream out;
    out << kGeneratedLine << "#include \"game/tables/object_parents.h\"\n\n"
           "namespace obj {\n\n"
           "const int16_t kParents[kCapacity] = {";
    for (size_t i = 0; i < parents.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << parents[i] << ",";
    out << "\n};\n\n} // namespace obj\n";
    return out.str();
}

// The holders of every kind, each built as a none value while the program starts, and the
// tables of (index, holder) that the registrations walk.
std::string constantsText(const std::array<Section, kKinds.size()>& sections)
{
    std::ostringstream out;
    out << kGeneratedLine << "#include \"game/tables/constants.h\"\n#include \"gml/value.h\"\n";
    out << "\nnamespace {\n\n"
           "gml::GMLVarHandle none()\n{\n    return "
           "gml::GMLVarHandle::from_type(gml::GMLVarKind::None);\n}\n\n"
           "} // namespace\n";
    for (size_t k = 0; k < kKinds.size(); ++k) {
        const Section& section = sections[k];
        if (section.constants.value_or(0) == 0)
            continue;
        const std::vector<const Entry*> constants = sortedEntries(section, true);
        out << "\nnamespace " << kKinds[k].space << " {\n\n";
        for (const Entry* e : constants)
            out << "gml::GMLVarHandle constant::" << e->name << " = none();\n";
        out << "\nconst GameConstant kConstants[kConstantCount] = {\n";
        for (const Entry* e : constants)
            out << "    {" << e->index << ", &constant::" << e->name << "},\n";
        out << "};\n\n} // namespace " << kKinds[k].space << "\n";
    }
    return out.str();
}

bool writeIfChanged(const std::filesystem::path& path, const std::string& text)
{
    std::ifstream old(path, std::ios::binary);
    std::ostringstream current;
    current << old.rdbuf();
    if (old && current.str() == text)
        return true;
    old.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
        return false;
    }
    return true;
}

std::set<std::string> kindHeaders()
{
    std::set<std::string> headers;
    for (const Kind& kind : kKinds)
        headers.insert(kind.header);
    return headers;
}

// Files an older list wrote (a kind since renamed, a header since moved) would still be found by
// an include and compile; only the files of this list stay.
bool removeOthers(const std::filesystem::path& dir, const std::set<std::string>& kept)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (!entry.is_regular_file() || kept.count(entry.path().filename().string()))
            continue;
        if (!std::filesystem::remove(entry.path(), error)) {
            std::fprintf(stderr, "%s: cannot be removed\n", entry.path().string().c_str());
            return false;
        }
    }
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vellmark-tables <list file> <output root> [<test list file>]\n");
        return 2;
    }
    std::array<Section, kKinds.size()> sections;
    ListReader reader(argv[1], false);
    if (!reader.read(sections))
        return 1;
    check(reader, sections);
    if (!reader.ok())
        return 1;
    std::array<Section, kKinds.size()> testSections;
    if (argc == 4) {
        ListReader testReader(argv[3], true);
        if (!testReader.read(testSections))
            return 1;
        checkTestList(testReader, sections, testSections);
        if (!testReader.ok())
            return 1;
    }

    // The names, a layer of their own under everything that numbers the game's things; the
    // holders and parents, which need the runtime, with the game tables.
    const std::filesystem::path names = std::filesystem::path(argv[2]) / "names";
    const std::filesystem::path tables = std::filesystem::path(argv[2]) / "game" / "tables";
    std::error_code error;
    std::filesystem::create_directories(names, error);
    std::filesystem::create_directories(tables, error);
    bool written = true;
    for (size_t k = 0; k < kKinds.size(); ++k)
        written &= writeIfChanged(names / kKinds[k].header, headerText(kKinds[k], sections[k]));
    written &= writeIfChanged(tables / "constants.h", constantsHeaderText(sections));
    written &= writeIfChanged(tables / "object_parents.h", parentsHeaderText());
    written &= writeIfChanged(tables / "object_parents.cpp", parentsText(sections[kObjectKind]));
    written &= writeIfChanged(tables / "constants.cpp", constantsText(sections));
    std::set<std::string> headers = kindHeaders();
    if (argc == 4) {
        headers.insert("test_names.h");
        written &= writeIfChanged(names / "test_names.h", testHeaderText(testSections));
    }
    written &= removeOthers(names, headers) &&
               removeOthers(tables, {"constants.h", "object_parents.h", "object_parents.cpp", "constants.cpp"});
    return written ? 0 : 1;
}

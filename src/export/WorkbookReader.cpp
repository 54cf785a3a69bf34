// Reads the cells of one worksheet of an Office Open XML workbook: the package is a zip archive,
// the workbook part names its sheets and points at each through its relationships, and a
// worksheet holds numbers in place and texts either inline or as indices into the shared strings.
#include "export/Workbook.h"

#include "core/RunError.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace kestrava {

namespace {

// Every refusal of a file that exists but cannot be used is built here. Each one carries the
// path/file access number and the reason in parentheses, and the caller throws the returned value.
RunError unreadable(const std::filesystem::path& file, std::string_view why)
{
    return RunError(ErrorNumber::PathFileAccess,
                    "Path/File access error: '" + file.string() + "' is not a readable workbook (" +
                        std::string(why) + ")");
}

// The workbooks of the application folder hold at most some 33,000 rows of four cells: a few
// megabytes. A part beyond this is refused before it is unpacked.
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t{64} << 20;
// What the cells may expand to: a shared string is stored once but copied into every cell that
// refers to it, so a small part can name gigabytes of text.
constexpr std::size_t kMaxCellTextBytes = std::size_t{64} << 20;
// That is 4,194,304 cells. `count` checks it before each cell is stored, so the map never grows
// past it.
constexpr std::size_t kMaxCells = std::size_t{1} << 22;

// Owns the archive handle, opened read-only for the whole read. Copying is deleted so the handle
// is discarded exactly once.
class ZipPackage {
public:
    explicit ZipPackage(const std::filesystem::path& file) : file_(file)
    {
        int error = 0;
        // Only the null result is examined; the libzip error code in `error` goes unused. Any
        // failure to open is reported as "not a zip archive".
        archive_ = zip_open(file.c_str(), ZIP_RDONLY, &error);
        if (archive_ == nullptr)
            throw unreadable(file, "not a zip archive");
    }
    // `archive_` is never null here, because the constructor throws before an object exists
    // without one. zip_discard closes the archive without writing anything back.
    ~ZipPackage() { zip_discard(archive_); }
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The part's bytes; nothing when the package has no such part. Part names ignore case.
    std::optional<std::string> part(const std::string& name) const
    {
        // With ZIP_FL_NOCASE a part named "XL/Workbook.xml" is found for "xl/workbook.xml". A
        // nonzero result means no such part, and callers such as relationshipTarget treat that as
        // optional rather than fatal.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_, name.c_str(), ZIP_FL_NOCASE, &stat) != 0)
            return std::nullopt;
        // A zip bomb (or a forged size) would otherwise allocate what its header claims.
        if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxPartBytes)
            throw unreadable(file_, "part " + name + " is larger than the " + std::to_string(kMaxPartBytes >> 20) +
                                        " MB a workbook of this program holds");
        // Opening by the index found above reads the same entry the case-insensitive lookup
        // matched.
        zip_file_t* entry = zip_fopen_index(archive_, stat.index, 0);
        if (entry == nullptr)
            throw unreadable(file_, "cannot open part " + name);
        // The buffer is sized from the declared size, which the check above bounds at 64 MB.
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        const zip_int64_t got = zip_fread(entry, bytes.data(), bytes.size());
        zip_fclose(entry);
        // A short read is refused rather than returning a buffer padded with zero bytes. For
        // example, a header claiming 1000 bytes with only 900 delivered.
        if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
            throw unreadable(file_, "cannot read part " + name);
        return bytes;
    }

    // Used for parts the read cannot do without. A missing part and a malformed part are both
    // refused as unreadable, whereas part() returns nothing for a missing one.
    pugi::xml_document xml(const std::string& name) const
    {
        const std::optional<std::string> bytes = part(name);
        if (!bytes)
            throw unreadable(file_, "no part " + name);
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes->data(), bytes->size()))
            throw unreadable(file_, "malformed part " + name);
        return doc;
    }

private:
    std::filesystem::path file_;
    zip_t* archive_ = nullptr;
};

// Element names without their namespace prefix: writers differ in the prefixes they use.
std::string_view localName(const pugi::xml_node& node)
{
    // "x:sheet" gives "sheet". A name without a colon is returned whole.
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first child with that local name, or pugixml's empty node. Queries on an empty node
// yield empty results, so chains like child(child(doc, …), …) need no checks between steps.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node c : node.children())
        if (localName(c) == name)
            return c;
    return {};
}

template <typename F>
void forEachChild(const pugi::xml_node& node, std::string_view name, F&& f)
{
    for (pugi::xml_node c : node.children())
        if (localName(c) == name)
            f(c);
}

// The text of a string item (<si> or <is>): its own <t>, or the <t> of each rich-text run.
std::string stringItemText(const pugi::xml_node& item)
{
    // Direct <t> text and the <t> of each <r> run are joined in document order, and other children
    // are ignored. For example, <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc".
    std::string text;
    for (pugi::xml_node c : item.children()) {
        if (localName(c) == "t")
            text += c.text().get();
        else if (localName(c) == "r")
            text += child(c, "t").text().get();
    }
    return text;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Compares byte by byte after std::tolower, and the lengths must match. So "Sheet1" matches
    // "sheet1" but not "sheet10".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The folder part of a part name ("xl/workbook.xml" -> "xl/").
std::string folderOf(const std::string& part)
{
    // The trailing slash is kept so a file name can be appended directly. A name with no slash
    // lies at the root, giving "".
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target taken relative to the folder of its source part, or from the package
// root when it starts with '/'.
std::string resolveTarget(const std::string& folder, std::string target)
{
    // "/xl/workbook.xml" becomes "xl/workbook.xml", since part names in the archive have no
    // leading slash.
    if (!target.empty() && target.front() == '/')
        return target.substr(1);
    std::string base = folder;
    // Each "../" drops the last folder of the base. For example, folder "xl/worksheets/" with
    // "../sharedStrings.xml" becomes "xl/" + "sharedStrings.xml". At the root the base stays
    // empty.
    while (target.rfind("../", 0) == 0) {
        target.erase(0, 3);
        if (!base.empty())
            base = folderOf(base.substr(0, base.size() - 1));
    }
    return base + target;
}

// Matches by Id when one is given, otherwise by the end of the Type. So "/officeDocument" matches
// any type URI ending in it. The first match wins. A missing or malformed relationships part
// yields "", which callers read as "use the default" or "no part".
std::string relationshipTarget(const ZipPackage& package, const std::string& relsPart, std::string_view id,
                               std::string_view type)
{
    const std::optional<std::string> bytes = package.part(relsPart);
    if (!bytes)
        return {};
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes->data(), bytes->size()))
        return {};
    std::string found;
    forEachChild(child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& rel) {
        if (!found.empty())
            return;
        const std::string_view relType = rel.attribute("Type").value();
        const bool typeMatches = !type.empty() && relType.size() >= type.size() &&
                                 relType.substr(relType.size() - type.size()) == type;
        if ((!id.empty() && rel.attribute("Id").value() == id) || (id.empty() && typeMatches))
            found = rel.attribute("Target").value();
    });
    return found;
}

// "AB12" -> (12, 28).
std::optional<std::pair<int, int>> parseReference(std::string_view ref)
{
    // Letters count in base 26 with A as 1. In "AB12", A gives 1 and B gives 1*26+2 = 28, so the
    // result is row 12, column 28. Missing letters, missing or trailing characters, or row 0 give
    // nothing.
    int column = 0;
    std::size_t i = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        ++i;
    }
    int row = 0;
    const auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
    if (column == 0 || ec != std::errc() || end != ref.data() + ref.size() || row < 1)
        return std::nullopt;
    return std::pair{row, column};
}

// The whole text must parse. Empty text or "12abc" gives nothing, while "1.5E3" gives 1500.
std::optional<double> parseNumber(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

SheetCells readWorksheet(const std::filesystem::path& file, std::string_view sheet)
{
    std::error_code ec;
    // The error_code overload makes a missing or unstatable path a plain "not found" rather than a
    // filesystem exception.
    if (!std::filesystem::is_regular_file(file, ec))
        throw RunError(ErrorNumber::FileNotFound, "File not found: '" + file.string() + "'");
    const ZipPackage package(file);

    // The package's root relationships name the main document. Without one, the usual
    // "xl/workbook.xml" is assumed.
    const std::string documentTarget = relationshipTarget(package, "_rels/.rels", {}, "/officeDocument");
    const std::string workbookPart = documentTarget.empty() ? "xl/workbook.xml" : resolveTarget("", documentTarget);
    const std::string folder = folderOf(workbookPart);

    const pugi::xml_document workbook = package.xml(workbookPart);
    std::string relationshipId;
    // Only the first sheet whose name matches ignoring case is taken. Its relationship id comes
    // from an attribute named "id" under any prefix, such as "r:id".
    forEachChild(child(child(workbook, "workbook"), "sheets"), "sheet", [&](const pugi::xml_node& s) {
        if (!relationshipId.empty() || !sameNameIgnoringCase(s.attribute("name").value(), sheet))
            return;
        for (pugi::xml_attribute a : s.attributes()) {
            const std::string_view name = a.name();
            if (name == "id" || (name.size() > 3 && name.substr(name.size() - 3) == ":id"))
                relationshipId = a.value();
        }
    });
    if (relationshipId.empty())
        throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: no worksheet '" +
                                                             std::string(sheet) + "' in '" + file.string() + "'");
    // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    const std::string relsPart = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
    const std::string target = relationshipTarget(package, relsPart, relationshipId, {});
    if (target.empty())
        throw unreadable(file, "worksheet '" + std::string(sheet) + "' has no part");
    const pugi::xml_document worksheet = package.xml(resolveTarget(folder, target));

    std::vector<std::string> sharedStrings;
    // Found by relationship type, else at the usual name. When the part is absent the list stays
    // empty, and any "s" cell then fails the index check below.
    const std::string sharedTarget = relationshipTarget(package, relsPart, {}, "/sharedStrings");
    const std::string sharedPart =
        sharedTarget.empty() ? folder + "sharedStrings.xml" : resolveTarget(folder, sharedTarget);
    if (const std::optional<std::string> bytes = package.part(sharedPart)) {
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes->data(), bytes->size()))
            throw unreadable(file, "malformed shared strings");
        forEachChild(child(doc, "sst"), "si", [&](const pugi::xml_node& si) { sharedStrings.push_back(stringItemText(si)); });
    }

    SheetCells cells;
    std::size_t textBytes = 0;
    // Called before each store. Text bytes accumulate even when a later cell replaces an earlier
    // one at the same position.
    auto count = [&](const FieldValue& cell) {
        textBytes += cell.text.size();
        if (textBytes > kMaxCellTextBytes)
            throw unreadable(file, "its cells' texts come to more than the " + std::to_string(kMaxCellTextBytes >> 20) +
                                       " MB a workbook of this program holds");
        if (cells.size() >= kMaxCells)
            throw unreadable(file, "it has more than the " + std::to_string(kMaxCells) +
                                       " cells a workbook of this program holds");
    };
    // Kept across rows: a <row> without "r" takes the previous row plus one. A cell reference also
    // updates it.
    int row = 0;
    forEachChild(child(child(worksheet, "worksheet"), "sheetData"), "row", [&](const pugi::xml_node& r) {
        const pugi::xml_attribute rowNumber = r.attribute("r");
        row = rowNumber ? rowNumber.as_int() : row + 1;
        // Restarts with each row. A cell without "r" takes the column after the previous cell, so
        // two unreferenced cells land in A and B.
        int column = 0;
        forEachChild(r, "c", [&](const pugi::xml_node& c) {
            if (const pugi::xml_attribute ref = c.attribute("r")) {
                const auto position = parseReference(ref.value());
                if (!position)
                    throw unreadable(file, std::string("bad cell reference ") + ref.value());
                row = position->first;
                column = position->second;
            } else {
                ++column;
            }
            const std::string_view type = c.attribute("t").value();
            const std::string_view value = child(c, "v").text().get();
            FieldValue cell;
            // The "t" attribute selects the reading: inline text, an index into the shared
            // strings, literal text for formula strings and errors, and otherwise a number.
            // Booleans ("b") thus become 0 or 1.
            if (type == "inlineStr") {
                cell = FieldValue::ofText(stringItemText(child(c, "is")));
            } else if (type == "s") {
                const auto index = parseNumber(value);
                if (!index || *index < 0 || *index >= static_cast<double>(sharedStrings.size()))
                    throw unreadable(file, "bad shared string index " + std::string(value));
                cell = FieldValue::ofText(sharedStrings[static_cast<std::size_t>(*index)]);
            } else if (type == "str" || type == "e") {
                cell = FieldValue::ofText(std::string(value));
            } else if (!child(c, "v")) {
                // Such cells are skipped entirely: they neither count against the limits nor
                // appear in the map.
                return;  // a formatted cell with no value
            } else {
                const auto number = parseNumber(value);
                if (!number)
                    throw unreadable(file, "bad number '" + std::string(value) + "'");
                cell = FieldValue::ofNumber(*number);
            }
            count(cell);
            // A later cell at the same row and column replaces an earlier one.
            cells[{row, column}] = std::move(cell);
        });
    });
    return cells;
}

}  // namespace kestrava

/*
 * Reads a zip held in memory into an ordered list of (name, bytes) parts, checking each entry's
 * name, count and unpacked size against the limits as it goes, and packs that list back into a new
 * zip. Lookups, replacements and free-name searches all go through indexOf, which compares names
 * without case, so names differing only in case count as one part and read refuses them as a
 * duplicate. The XML helpers decode a part as UTF-8, walk it with QXmlStreamReader and refuse any
 * DTD. InsertBeforeEndOf edits the decoded text at the end tag the reader reports and encodes it
 * again. The relationship helpers read, resolve, number and write relationships parts on top of
 * these.
 */
#include "platform/OoxmlPackage.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

namespace {
// Error outputs are optional throughout: a null pointer means the caller wants no reason.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A part name as the zip holds it is fit for the package: relative, no "." or ".."
// segments, no backslashes or empty segments.
bool SoundPartName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
        return false;
    // Example: "xl/./a.xml" and "xl//a.xml" fail at this segment check, while "xl/a.xml" passes.
    const QStringList segments = name.split('/');
    for (const QString& s : segments)
        if (s.isEmpty() || s == "." || s == "..")
            return false;
    return true;
}

// The XML's text: UTF-8 (a byte order mark allowed), else nothing.
bool DecodeUtf8(const QByteArray& xml, QString* text)
{
    // QStringDecoder skips a leading byte order mark by default, so such a part still decodes; any
    // invalid byte sequence sets hasError and the text is refused.
    QStringDecoder decoder(QStringDecoder::Utf8);
    *text = decoder.decode(xml);
    return !decoder.hasError();
}

// Called only for the root element, so declarations on inner elements are not collected; a prefix
// declared twice keeps the last URI, as QMap::insert replaces.
void ReadOpeningPrefixes(const QXmlStreamReader& reader, QMap<QString, QString>* prefixes)
{
    for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
        prefixes->insert(d.prefix().toString(), d.namespaceUri().toString());
}

// The message for every parse failure: the reader's line number and Qt's error text.
QString ReaderError(const QXmlStreamReader& reader)
{
    return QStringLiteral("XML error at line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
}
} // namespace

// ---- package ----

bool OoxmlPackage::readFile(const QString& path, QString* error, const OoxmlLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversize file is refused without being loaded;
    // read checks the same limit again on the bytes.
    if (file.size() > limits.maxFileBytes) {
        SetError(error, QStringLiteral("The file is too large."));
        return false;
    }
    return read(file.readAll(), error, limits);
}

bool OoxmlPackage::read(const QByteArray& zipBytes, QString* error, const OoxmlLimits& limits)
{
    // Emptied first, so parts of an earlier package never mix with this one.
    m_parts.clear();
    if (zipBytes.size() > limits.maxFileBytes) {
        SetError(error, QStringLiteral("The file is too large."));
        return false;
    }
    // The QBuffer constructor takes a non-const array, so the caller's bytes are copied for the
    // zip reader.
    QByteArray bytes = zipBytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        SetError(error, QStringLiteral("The file is not a workbook (not a zip package)."));
        return false;
    }
    // The directory's own count is a cheap first check; the loop below counts the parts actually
    // stored, which leaves out folder entries.
    if (zip.getEntriesCount() > limits.maxParts) {
        SetError(error, QStringLiteral("The workbook holds too many parts."));
        return false;
    }
    // Unpacked bytes of all parts kept so far, measured against maxTotalBytes.
    qint64 total = 0;
    bool more = zip.goToFirstFile();
    while (more) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            SetError(error, QStringLiteral("A part of the workbook cannot be read."));
            return false;
        }
        if (info.name.endsWith('/')) {   // a folder entry carries nothing
            more = zip.goToNextFile();
            continue;
        }
        // indexOf ignores case, so "xl/A.xml" after "xl/a.xml" counts as a duplicate and fails the
        // read.
        if (!SoundPartName(info.name) || indexOf(info.name) >= 0) {
            SetError(error, QStringLiteral("The workbook has a bad part name."));
            return false;
        }
        if (m_parts.size() >= limits.maxParts) {
            SetError(error, QStringLiteral("The workbook holds too many parts."));
            return false;
        }
        QuaZipFile part(&zip);
        if (!part.open(QIODevice::ReadOnly)) {
            SetError(error, QStringLiteral("A part of the workbook cannot be opened."));
            return false;
        }
        // The sizes in the zip may lie: read no more than the limits allow.
        const qint64 cap = qMin(limits.maxPartBytes, limits.maxTotalBytes - total);
        // Example with the default limits: after 150 MB of earlier parts, cap is min(48 MB, 160 −
        // 150 MB) = 10 MB, so this part fails as soon as it unpacks past 10 MB.
        QByteArray data;
        // Read in 64 kB chunks on the stack, each checked before it is appended, so data never
        // grows past cap.
        char chunk[65536];
        for (;;) {
            const qint64 n = part.read(chunk, sizeof chunk);
            if (n < 0) {
                SetError(error, QStringLiteral("A part of the workbook is damaged."));
                return false;
            }
            if (n == 0)
                break;
            // Checked before appending: a part of exactly cap bytes is accepted, one byte more is
            // refused.
            if (data.size() + n > cap) {
                SetError(error, QStringLiteral("A part of the workbook is too large."));
                return false;
            }
            data.append(chunk, n);
        }
        part.close();
        // Closing the part is where minizip checks the CRC of the data read; a mismatch shows in
        // this zip error.
        if (part.getZipError() != UNZ_OK) {
            SetError(error, QStringLiteral("A part of the workbook is damaged."));
            return false;
        }
        total += data.size();
        m_parts.append({info.name, data});
        more = zip.goToNextFile();
    }
    // goToNextFile returns false both at the end of the list and on a failure; the zip error tells
    // the two apart.
    if (zip.getZipError() != UNZ_OK) {
        SetError(error, QStringLiteral("The workbook's zip directory is damaged."));
        return false;
    }
    zip.close();
    // A package must hold [Content_Types].xml at its root; the lookup ignores case.
    if (!contains(QStringLiteral("[Content_Types].xml"))) {
        SetError(error, QStringLiteral("The file is not a workbook (no content types)."));
        return false;
    }
    return true;
}

QByteArray OoxmlPackage::write(QString* error) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    // Names are flagged as UTF-8 so names beyond ASCII keep their characters.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        SetError(error, QStringLiteral("The workbook cannot be packed."));
        return {};
    }
    // Parts are written in stored order under stored names; a failed open or a short write stops
    // the whole pack and nothing is returned.
    for (const auto& [name, data] : m_parts) {
        QuaZipFile out(&zip);
        QuaZipNewInfo info(name);
        if (!out.open(QIODevice::WriteOnly, info) || out.write(data) != data.size()) {
            SetError(error, QStringLiteral("The workbook cannot be packed."));
            return {};
        }
        out.close();
        // Closing an entry finishes its compressed stream, so an error can surface here rather
        // than at write.
        if (out.getZipError() != ZIP_OK) {
            SetError(error, QStringLiteral("The workbook cannot be packed."));
            return {};
        }
    }
    zip.close();
    // The central directory is written on close; only when that succeeds are the bytes a complete
    // zip.
    if (zip.getZipError() != ZIP_OK) {
        SetError(error, QStringLiteral("The workbook cannot be packed."));
        return {};
    }
    return bytes;
}

// Linear search without case: "XL/Workbook.xml" finds "xl/workbook.xml". Returns the first match,
// or -1.
int OoxmlPackage::indexOf(const QString& part) const
{
    for (int i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].first.compare(part, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool OoxmlPackage::contains(const QString& part) const { return indexOf(part) >= 0; }

QByteArray OoxmlPackage::part(const QString& part) const
{
    const int i = indexOf(part);
    // A missing part reads as an empty array, the same as a present empty part; contains tells
    // them apart.
    return i < 0 ? QByteArray() : m_parts[i].second;
}

void OoxmlPackage::setPart(const QString& part, const QByteArray& bytes)
{
    // Replacing keeps the part's stored spelling and position; a new part goes last, so write
    // emits it last.
    const int i = indexOf(part);
    if (i < 0)
        m_parts.append({part, bytes});
    else
        m_parts[i].second = bytes;
}

QStringList OoxmlPackage::partNames() const
{
    QStringList names;
    for (const auto& p : m_parts)
        names << p.first;
    return names;
}

// Example: stem "xl/media/image", extension ".png", with "image1.png" present in any case, gives
// "xl/media/image2.png". The loop ends because the package holds finitely many parts.
QString OoxmlPackage::freePartName(const QString& stem, const QString& extension) const
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n) + extension;
        if (!contains(name))
            return name;
    }
}

// ---- XML ----

QString XmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        // Carriage return, line feed and tab become character references so they keep their value
        // inside attributes, where a parser would otherwise turn them into spaces.
        case '\r': out += QStringLiteral("&#13;"); break;
        case '\n': out += QStringLiteral("&#10;"); break;
        case '\t': out += QStringLiteral("&#9;"); break;
        default:
            // Characters XML 1.0 cannot carry are dropped.
            if (c.unicode() >= 0x20 || c.isSurrogate())
                out += c;
            break;
        }
    }
    return out;
}

// Start elements reach the visitor in document order as the reader meets them, so the visitor may
// already have seen elements when a later error makes the result false.
bool VisitXmlElements(const QByteArray& xml, const OoxmlVisitor& visit, QString* error)
{
    QString text;
    if (!DecodeUtf8(xml, &text)) {
        SetError(error, QStringLiteral("XML that is not UTF-8."));
        return false;
    }
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            SetError(error, QStringLiteral("XML with a document type declaration."));
            return false;
        }
        // With an empty visitor only the parse runs, which is how IsSafeXml checks the XML.
        if (token == QXmlStreamReader::StartElement && visit) {
            QMap<QString, QString> attributes;
            // Keys are qualified names as written, such as "r:id", so a visitor must match the
            // prefix the document uses; unprefixed attributes are keyed by their local name.
            for (const QXmlStreamAttribute& a : reader.attributes())
                attributes.insert(a.qualifiedName().toString(), a.value().toString());
            visit(reader.namespaceUri().toString(), reader.name().toString(), attributes);
        }
    }
    if (reader.hasError()) {
        SetError(error, ReaderError(reader));
        return false;
    }
    return true;
}

bool IsSafeXml(const QByteArray& xml, QString* error) { return VisitXmlElements(xml, {}, error); }

// Parses the whole text once, tracking element depth, to find the character offset just past the
// end tag of the first match, then edits the decoded text at that offset.
bool InsertBeforeEndOf(QByteArray& xml, const QString& ns, const QString& localName, const OoxmlFragment& fragment,
                       QString* error)
{
    QString text;
    if (!DecodeUtf8(xml, &text)) {
        SetError(error, QStringLiteral("XML that is not UTF-8."));
        return false;
    }
    QXmlStreamReader reader(text);
    QMap<QString, QString> rootPrefixes;
    // targetDepth is the matched element's depth while it is open, -1 otherwise; once endOffset is
    // set, no later element can match.
    int depth = 0, targetDepth = -1;
    QString prefix;
    qint64 endOffset = -1;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            SetError(error, QStringLiteral("XML with a document type declaration."));
            return false;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                ReadOpeningPrefixes(reader, &rootPrefixes);
            // The reader resolves namespace and local name, so a match does not depend on the
            // prefix the document chose.
            if (targetDepth < 0 && endOffset < 0 && reader.namespaceUri() == ns && reader.name() == localName) {
                targetDepth = depth;
                prefix = reader.prefix().toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Nested elements of the same name sit deeper, so only the matched element's own end
            // sets the offset.
            if (depth == targetDepth) {
                endOffset = reader.characterOffset();
                targetDepth = -1;
            }
            --depth;
        }
    }
    if (reader.hasError()) {
        SetError(error, ReaderError(reader));
        return false;
    }
    if (endOffset < 0) {
        SetError(error, QStringLiteral("The element %1 is missing.").arg(localName));
        return false;
    }
    // The fragment is built only once the match is known, from the element's own prefix and the
    // root's prefixes.
    const QString inserted = fragment(prefix, rootPrefixes);
    // Example: in "<r><a>x</a></r>" the end of "</a>" is offset 11; the last '<' before it is at 7
    // and starts "</", so the fragment goes in at 7, after the existing children.
    const qsizetype tagStart = text.lastIndexOf('<', endOffset - 1);
    if (tagStart < 0) {
        SetError(error, QStringLiteral("The element %1 cannot be found in the text.").arg(localName));
        return false;
    }
    if (text.mid(tagStart, 2) == QStringLiteral("</")) {
        text.insert(tagStart, inserted);
    } else {
        // Self-closing: "<name .../>" becomes "<name ...>fragment</name>".
        const qsizetype slash = text.lastIndexOf('/', endOffset - 1);
        // Example: in "<r><a/></r>" the end offset is 7, '<' is at 3 and '/' at 5; replacing 2
        // characters from 5 gives "<r><a>fragment</a></r>".
        if (slash < tagStart) {
            SetError(error, QStringLiteral("The element %1 cannot be opened.").arg(localName));
            return false;
        }
        const QString qualified = prefix.isEmpty() ? localName : prefix + ':' + localName;
        text.replace(slash, endOffset - slash, QStringLiteral(">") + inserted + QStringLiteral("</") + qualified + '>');
    }
    // xml is assigned only here, so every failure above leaves it unchanged; a byte order mark in
    // the input is not written back.
    xml = text.toUtf8();
    return true;
}

// ---- relationships ----

QString RelationshipsPartOf(const QString& part)
{
    // A part with no folder: lastIndexOf gives -1, folder is empty and mid(0) is the whole name,
    // so "a.xml" gives "_rels/a.xml.rels".
    const qsizetype slash = part.lastIndexOf('/');
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    return folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool ReadRelationships(const QByteArray& rels, QList<OoxmlRelationship>* out, QString* error)
{
    // Entries are appended in document order; a missing attribute reads as empty, so an absent
    // TargetMode means internal.
    out->clear();
    return VisitXmlElements(
        rels,
        [out](const QString& ns, const QString& name, const QMap<QString, QString>& a) {
            // Matched by resolved namespace, so a Relationship in another namespace is ignored;
            // attributes are looked up by unprefixed names.
            if (ns == kRelationshipsNs && name == QStringLiteral("Relationship"))
                out->append({a.value("Id"), a.value("Type"), a.value("Target"),
                             a.value("TargetMode").compare("External", Qt::CaseInsensitive) == 0});
        },
        error);
}

// Example: source "xl/worksheets/sheet1.xml" and target "../media/a.png" start from [xl,
// worksheets]; ".." drops worksheets, giving "xl/media/a.png". A target starting with "/" is taken
// from the package root.
QString ResolveTarget(const QString& sourcePart, const QString& target)
{
    QStringList segments;
    QString rest = target;
    if (rest.startsWith('/')) {
        rest = rest.mid(1);
    } else {
        segments = sourcePart.split('/');
        segments.removeLast();
    }
    for (const QString& s : rest.split('/')) {
        // Empty and "." segments are skipped, so "a//b" resolves as "a/b".
        if (s.isEmpty() || s == ".")
            continue;
        if (s == "..") {
            // A ".." with no folder left would climb above the root; the empty result marks that.
            if (segments.isEmpty())
                return {};
            segments.removeLast();
        } else {
            segments << s;
        }
    }
    return segments.join('/');
}

// Ids are compared exactly, with case, unlike part names: with rId1 and rId3 taken the result is
// rId2.
QString FreeRelationshipId(const QList<OoxmlRelationship>& rels)
{
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        bool taken = false;
        for (const OoxmlRelationship& r : rels)
            taken = taken || r.id == id;
        if (!taken)
            return id;
    }
}

// Every value goes through XmlEscape, so ampersands or quotes in a target stay valid in the
// double-quoted attributes; TargetMode is written only for external entries, which
// ReadRelationships reads back as external.
QByteArray MakeRelationshipsXml(const QList<OoxmlRelationship>& rels)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                 "<Relationships xmlns=\"%1\">").arg(kRelationshipsNs);
    for (const OoxmlRelationship& r : rels)
        xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"%4/>")
                   .arg(XmlEscape(r.id), XmlEscape(r.type), XmlEscape(r.target),
                        r.external ? QStringLiteral(" TargetMode=\"External\"") : QString());
    xml += QStringLiteral("</Relationships>");
    return xml.toUtf8();
}

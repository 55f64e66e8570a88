#pragma once
// An Office Open XML package (a workbook file) held in memory: its parts read from a zip,
// changed or added, and written back as a whole. Parts nobody touches are copied byte for
// byte. A package from a file is untrusted: sizes and counts are capped, XML that is
// patched is parsed without DTDs (no entities), and any fault is an error, never a crash.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct OoxmlLimits {
    qint64 maxFileBytes = 64LL << 20;
    int maxParts = 4000;
    qint64 maxPartBytes = 48LL << 20;   // one part, unpacked
    qint64 maxTotalBytes = 160LL << 20; // all parts, unpacked
};

struct OoxmlRelationship {
    QString id;
    QString type;
    QString target;
    bool external = false;
};

class OoxmlPackage {
public:
    // The zip's parts in their order; false with a reason when it is no sound package.
    bool read(const QByteArray& zipBytes, QString* error, const OoxmlLimits& limits = {});
    bool readFile(const QString& path, QString* error, const OoxmlLimits& limits = {});
    // The package as zip bytes; empty with a reason on failure.
    QByteArray write(QString* error) const;

    bool contains(const QString& part) const;
    QByteArray part(const QString& part) const;
    // Adds the part at the end, or replaces it in place.
    void setPart(const QString& part, const QByteArray& bytes);
    QStringList partNames() const;
    // The first name stem + n + extension (n = 1, 2, ...) no part has, compared as the
    // package compares names (without case).
    QString freePartName(const QString& stem, const QString& extension) const;

private:
    int indexOf(const QString& part) const;
    QList<QPair<QString, QByteArray>> m_parts;
};

// --- XML of parts ---
// Text made safe for XML content and for attribute values in double quotes.
QString XmlEscape(const QString& text);
// True when the bytes are well-formed XML without a DTD.
bool IsSafeXml(const QByteArray& xml, QString* error);
// Inserts the fragment just before the end tag of the first element with that namespace
// and local name (a self-closing one is opened). The fragment is made from the prefix the
// element uses and the prefixes the root element declares (prefix -> namespace).
using OoxmlFragment = std::function<QString(const QString& prefix, const QMap<QString, QString>& rootPrefixes)>;
bool InsertBeforeEndOf(QByteArray& xml, const QString& ns, const QString& localName, const OoxmlFragment& fragment,
                       QString* error);
// Calls the visitor for every element's namespace, local name and attributes (qualified
// name -> value); false when the XML is not sound.
using OoxmlVisitor = std::function<void(const QString& ns, const QString& name, const QMap<QString, QString>& attributes)>;
bool VisitXmlElements(const QByteArray& xml, const OoxmlVisitor& visit, QString* error);

// --- relationships ---
inline const char* const kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const char* const kOfficeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const char* const kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString RelationshipsPartOf(const QString& part);
bool ReadRelationships(const QByteArray& rels, QList<OoxmlRelationship>* out, QString* error);
// The part a relative target of the source part names ("../media/a.png"); empty when it
// leaves the package.
QString ResolveTarget(const QString& sourcePart, const QString& target);
// The first "rId<n>" no relationship has.
QString FreeRelationshipId(const QList<OoxmlRelationship>& rels);
// A relationships part holding these (id, type, target) entries.
QByteArray MakeRelationshipsXml(const QList<OoxmlRelationship>& rels);

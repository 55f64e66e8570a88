/*
 * Makes or extends an OOXML spreadsheet package so it gains one report sheet. New builds a minimal
 * package, while read loads a file, finds the workbook part through the root relationships and
 * collects its sheet names. addReportSheet only records the name, the table and a free sheet part.
 * write patches a copy through finishReportSheet, which adds the sheet's relationship, workbook
 * entry and XML, any charts with their drawing and pictures, and the new content types, so the
 * held package stays as it was. The free functions build sheet names, quoted references and column
 * letters, and tell numbers from text.
 */
#include "gamma/modGammaWorkbook.h"

#include <QLocale>
#include <QSet>

#include <cmath>

namespace {
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString kXmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
// Drawing positions are in EMUs, 12700 to a point: a chart 300 points wide gets cx 3810000.
constexpr qint64 kEmuPerPoint = 12700;

QString Folder(const QString& part)
{
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The target of a relationship from a part in `fromFolder` to `part` (both in one tree).
QString RelativeTarget(const QString& fromFolder, const QString& part)
{
    // From "xl/", "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml"; a part outside the
    // folder gets an absolute target such as "/other/a.xml".
    if (part.startsWith(fromFolder))
        return part.mid(fromFolder.size());
    return '/' + part;
}

// The C locale with shortest round-trip form keeps a '.' decimal point in cell values whatever the
// user's locale.
QString NumberText(double value) { return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest); }

// The prefix bound to the namespace on the root element, else "r" declared where it is used.
QString RelPrefixAttribute(const QMap<QString, QString>& rootPrefixes, QString* declaration)
{
    // The default namespace (empty key) is skipped because an unprefixed attribute takes no
    // namespace; the first non-empty prefix bound to the relationship namespace is used.
    for (auto it = rootPrefixes.begin(); it != rootPrefixes.end(); ++it)
        if (it.value() == kOfficeRelNs && !it.key().isEmpty())
            return it.key();
    *declaration = QStringLiteral(" xmlns:r=\"%1\"").arg(kOfficeRelNs);
    return QStringLiteral("r");
}

QString Qualified(const QString& prefix, const QString& name) { return prefix.isEmpty() ? name : prefix + ':' + name; }

// Returns the new relationship's id through `id`. A missing relationships part is created holding
// just this entry; otherwise the entry goes before the end of the existing Relationships root,
// taking its prefix. An unreadable part fails with the error.
bool AddRelationship(OoxmlPackage& pkg, const QString& sourcePart, const QString& type, const QString& target,
                     QString* id, QString* error)
{
    const QString relsPart = RelationshipsPartOf(sourcePart);
    QList<OoxmlRelationship> rels;
    QByteArray xml = pkg.part(relsPart);
    if (pkg.contains(relsPart) && !ReadRelationships(xml, &rels, error))
        return false;
    *id = FreeRelationshipId(rels);
    if (!pkg.contains(relsPart)) {
        pkg.setPart(relsPart, MakeRelationshipsXml({{*id, kRelBase + type, target}}));
        return true;
    }
    // The entry lacks its '<' so the insert can put the root's prefix in front of the element
    // name.
    const QString entry = QStringLiteral("Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                              .arg(*id, kRelBase + type, XmlEscape(target));
    if (!InsertBeforeEndOf(xml, kRelationshipsNs, QStringLiteral("Relationships"),
                           [&](const QString& p, const QMap<QString, QString>&) { return '<' + Qualified(p, entry); },
                           error))
        return false;
    pkg.setPart(relsPart, xml);
    return true;
}

// The smallest style sheet: one font, the two fills spreadsheet readers reserve, one border and
// one cell format, which every written cell uses as format 0.
const char* const kEmptyStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";
} // namespace

// ---- names ----

ReportSheetName UniqueReportSheetName(const QString& base, const QString& serial, const QStringList& existing)
{
    // Characters not allowed in sheet names, plus space, apostrophe and control characters, become
    // '_': a serial "AB 1/2" gives "AB_1_2".
    QString safe = serial;
    for (QChar& c : safe)
        if (QStringLiteral(" []:*?/\\'").contains(c) || c.unicode() < 0x20)
            c = '_';
    QSet<QString> taken;
    for (const QString& n : existing)
        taken.insert(n.toCaseFolded());
    // Tries the name bare, then with _1, _2 and so on, cutting the serial so base, serial and
    // suffix fit kMaxSheetNameLength. When base and suffix alone are too long, it stops and
    // returns an empty result.
    for (int k = 0; k < 100000; ++k) {
        const QString suffix = k == 0 ? QString() : '_' + QString::number(k);
        const int room = kMaxSheetNameLength - int(base.size()) - int(suffix.size());
        if (room < 0)
            break;
        const QString name = base + safe.left(room) + suffix;
        if (!taken.contains(name.toCaseFolded()))
            return {name, serial + suffix};
    }
    return {};
}

QString SheetReference(const QString& sheetName)
{
    // Only ASCII letters, digits and '_' leave a name bare. Anything else quotes it and doubles
    // each apostrophe: "Run 1" gives 'Run 1', and "O'K" gives 'O''K'.
    for (const QChar c : sheetName)
        if (!(c == '_' || (c.unicode() < 128 && c.isLetterOrNumber())))
            return '\'' + QString(sheetName).replace('\'', QStringLiteral("''")) + '\'';
    return sheetName;
}

QString ColumnLetters(int column)
{
    QString letters;
    // Bijective base 26. For 28, (27 % 26) = 1 gives 'B', then n = 27 / 26 = 1 gives 'A', so "AB".
    // 26 gives "Z", 27 gives "AA", and 0 or below gives an empty string.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

bool TextAsNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The user's locale goes first, then the C locale, so "0.5" parses under a comma-decimal
    // locale too; an infinite or NaN result counts as text.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// ---- workbook ----

ReportWorkbook ReportWorkbook::New()
{
    ReportWorkbook wb;
    wb.m_workbookPart = QStringLiteral("xl/workbook.xml");
    // Content types: rels and xml by default, with overrides for the workbook and the styles;
    // finishReportSheet adds the rest.
    wb.m_pkg.setPart(QStringLiteral("[Content_Types].xml"),
                     (kXmlHead + QStringLiteral("<Types xmlns=\"%1\">"
                                                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                                "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                                                "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                                                "</Types>")
                                     .arg(kContentTypesNs))
                         .toUtf8());
    wb.m_pkg.setPart(QStringLiteral("_rels/.rels"),
                     MakeRelationshipsXml({{"rId1", kRelBase + "officeDocument", "xl/workbook.xml"}}));
    // The empty sheets element is where finishReportSheet inserts the report's sheet entry; the r
    // prefix is declared on the root for its r:id.
    wb.m_pkg.setPart(wb.m_workbookPart,
                     (kXmlHead + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews>"
                                                "<sheets></sheets></workbook>")
                                     .arg(kMainNs, kOfficeRelNs))
                         .toUtf8());
    wb.m_pkg.setPart(QStringLiteral("xl/_rels/workbook.xml.rels"),
                     MakeRelationshipsXml({{"rId1", kRelBase + "styles", "styles.xml"}}));
    wb.m_pkg.setPart(QStringLiteral("xl/styles.xml"), (kXmlHead + kEmptyStyles).toUtf8());
    return wb;
}

// Every member is reset first, so names or a sheet from an earlier read or add don't carry over.
bool ReportWorkbook::read(const QByteArray& bytes, QString* error)
{
    *this = ReportWorkbook();
    if (!m_pkg.read(bytes, error))
        return false;
    QList<OoxmlRelationship> rels;
    if (!ReadRelationships(m_pkg.part(QStringLiteral("_rels/.rels")), &rels, error))
        return false;
    // External relationships are skipped; if several point to an office document, the last one
    // wins.
    for (const OoxmlRelationship& r : rels)
        if (!r.external && r.type == kRelBase + "officeDocument")
            m_workbookPart = ResolveTarget(QString(), r.target);
    if (m_workbookPart.isEmpty() || !m_pkg.contains(m_workbookPart)) {
        *error = QStringLiteral("The file is not a workbook (no workbook part).");
        return false;
    }
    // Only a workbook root in the main spreadsheet namespace is accepted; sheets in any other
    // namespace are ignored when names are collected.
    bool mainNs = false;
    const bool sound = VisitXmlElements(
        m_pkg.part(m_workbookPart),
        [&](const QString& ns, const QString& name, const QMap<QString, QString>& a) {
            if (ns != kMainNs)
                return;
            if (name == QStringLiteral("workbook"))
                mainNs = true;
            else if (name == QStringLiteral("sheet"))
                m_sheetNames << a.value(QStringLiteral("name"));
        },
        error);
    if (!sound)
        return false;
    if (!mainNs) {
        *error = QStringLiteral("The workbook is of a kind this program cannot add to.");
        return false;
    }
    // The parts the report patches must be sound before anything is added.
    for (const QString& part : {QStringLiteral("[Content_Types].xml"), RelationshipsPartOf(m_workbookPart)})
        if (m_pkg.contains(part) && !IsSafeXml(m_pkg.part(part), error))
            return false;
    return true;
}

bool ReportWorkbook::addReportSheet(const QString& name, const GammaDataArray& table, QString* error)
{
    if (name.isEmpty() || name.size() > kMaxSheetNameLength) {
        *error = QStringLiteral("No sheet name.");
        return false;
    }
    // Nothing in the package changes yet; a later call replaces the name, table and sheet part of
    // an earlier one.
    m_reportName = name;
    m_table = table;
    // The sheet part gets a name not yet in the package, in a worksheets folder beside the
    // workbook part.
    m_sheetPart = m_pkg.freePartName(Folder(m_workbookPart) + "worksheets/sheet", ".xml");
    return true;
}

QByteArray ReportWorkbook::sheetXml(bool withDrawing) const
{
    QString xml;
    xml.reserve(64 * m_table.rows() * 8 + 512);
    xml += kXmlHead;
    xml += QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(kMainNs, kOfficeRelNs);
    xml += QStringLiteral("<sheetFormatPr baseColWidth=\"10\" defaultColWidth=\"8.43\" defaultRowHeight=\"12.75\"/>");
    xml += QStringLiteral("<sheetData>");
    for (int r = 1; r <= m_table.rows(); ++r) {
        QString cells;
        for (int c = 1; c <= m_table.columns(); ++c) {
            const QVariant& v = m_table.at(r, c);
            if (!v.isValid() || v.isNull())
                continue;
            const QString ref = ColumnLetters(c) + QString::number(r);
            double number = 0;
            bool isNumber = false;
            QString text;
            // Text that parses as a number is written as a number unless the cell is marked an
            // identifier: " 8" becomes 8, while a serial stays text.
            if (v.typeId() == QMetaType::QString) {
                text = v.toString();
                if (text.isEmpty())
                    continue;   // Excel keeps no empty text
                isNumber = !m_table.isIdentifier(r, c) && TextAsNumber(text, &number);
            } else {
                // Other values become numbers when they convert to a finite double; the rest, such
                // as NaN, fall back to their text.
                bool ok = false;
                number = v.toDouble(&ok);
                isNumber = ok && std::isfinite(number);
                if (!isNumber)
                    text = v.toString();
            }
            if (isNumber)
                cells += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, NumberText(number));
            else
                cells += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                             .arg(ref, XmlEscape(text));
        }
        if (!cells.isEmpty())
            xml += QStringLiteral("<row r=\"%1\">").arg(r) + cells + QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData>");
    // rId1 matches the only relationship finishReportSheet writes into the sheet's relationships
    // part.
    if (withDrawing)
        xml += QStringLiteral("<drawing r:id=\"rId1\"/>");
    xml += QStringLiteral("</worksheet>");
    return xml.toUtf8();
}

// Patches the package write passes it, a copy, in a fixed order: relationship, workbook entry,
// sheet XML, charts, then content types. Any failure returns false with the error, and write then
// discards that copy.
bool ReportWorkbook::finishReportSheet(OoxmlPackage& pkg, QString* error) const
{
    const QString wbFolder = Folder(m_workbookPart);
    QStringList overrides;
    // The sheet, last in the workbook.
    QString sheetRelId;
    if (!AddRelationship(pkg, m_workbookPart, "worksheet", RelativeTarget(wbFolder, m_sheetPart), &sheetRelId, error))
        return false;
    // The new sheetId is one above the highest present: ids 1 and 3 give 4, and a workbook with no
    // sheets gives 1.
    long maxId = 0;
    if (!VisitXmlElements(
            pkg.part(m_workbookPart),
            [&](const QString& ns, const QString& name, const QMap<QString, QString>& a) {
                if (ns == kMainNs && name == QStringLiteral("sheet"))
                    maxId = qMax(maxId, a.value(QStringLiteral("sheetId")).toLong());
            },
            error))
        return false;
    QByteArray workbook = pkg.part(m_workbookPart);
    // The entry goes before the end of sheets, taking that element's prefix and the relationship
    // prefix from the root.
    if (!InsertBeforeEndOf(
            workbook, kMainNs, QStringLiteral("sheets"),
            [&](const QString& p, const QMap<QString, QString>& root) {
                QString declaration;
                const QString r = RelPrefixAttribute(root, &declaration);
                // One pass: a name holding "%2" (or "%²") must not take a later value.
                return QStringLiteral("<%1 name=\"%2\" sheetId=\"%3\" %4:id=\"%5\"%6/>")
                    .arg(Qualified(p, "sheet"), XmlEscape(m_reportName), QString::number(maxId + 1), r, sheetRelId,
                         declaration);
            },
            error))
        return false;
    pkg.setPart(m_workbookPart, workbook);
    // The sheet XML gets a drawing reference only when there are charts, matching the sheet
    // relationships written below.
    pkg.setPart(m_sheetPart, sheetXml(!m_charts.isEmpty()));
    overrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(XmlEscape(m_sheetPart));

    bool picture = false;
    if (!m_charts.isEmpty()) {
        const QString drawing = pkg.freePartName(wbFolder + "drawings/drawing", ".xml");
        QList<OoxmlRelationship> drawingRels;
        QString anchors;
        int id = 2;
        for (const ReportChart& chart : m_charts) {
            const QString chartPart = pkg.freePartName(wbFolder + "charts/chart", ".xml");
            pkg.setPart(chartPart, chart.xml);
            overrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>")
                             .arg(XmlEscape(chartPart));
            // A chart's picture gets its own media part, and the chart's relationships point to it
            // as rId1 from the charts folder.
            if (!chart.picture.isEmpty()) {
                const QString media = pkg.freePartName(wbFolder + "media/image", ".png");
                pkg.setPart(media, chart.picture);
                pkg.setPart(RelationshipsPartOf(chartPart),
                            MakeRelationshipsXml({{"rId1", kRelBase + "image", "../media/" + media.mid(Folder(media).size())}}));
                picture = true;
            }
            const QString relId = FreeRelationshipId(drawingRels);
            // The list grows with each chart, so FreeRelationshipId gives each chart a different
            // id in the drawing's relationships.
            drawingRels.append({relId, kRelBase + "chart", "../charts/" + chartPart.mid(Folder(chartPart).size())});
            const QRectF& p = chart.points;
            // Each chart is anchored absolutely, its rectangle in points converted to EMUs: left
            // 36 gives x 457200.
            anchors += QStringLiteral("<xdr:absoluteAnchor><xdr:pos x=\"%1\" y=\"%2\"/><xdr:ext cx=\"%3\" cy=\"%4\"/>"
                                      "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"%5\" name=\"%6\"/>"
                                      "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>"
                                      "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
                                      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
                                      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"%7\"/>"
                                      "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor>")
                           .arg(qint64(std::llround(p.left() * kEmuPerPoint)))
                           .arg(qint64(std::llround(p.top() * kEmuPerPoint)))
                           .arg(qint64(std::llround(p.width() * kEmuPerPoint)))
                           .arg(qint64(std::llround(p.height() * kEmuPerPoint)))
                           .arg(id++)
                           .arg(XmlEscape(chart.name), relId);
        }
        pkg.setPart(drawing, (kXmlHead
                              + QStringLiteral("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                                               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"%1\">")
                                    .arg(kOfficeRelNs)
                              + anchors + QStringLiteral("</xdr:wsDr>"))
                                 .toUtf8());
        pkg.setPart(RelationshipsPartOf(drawing), MakeRelationshipsXml(drawingRels));
        // The sheet part is new, so its relationships part is written whole, with just the drawing
        // as rId1.
        pkg.setPart(RelationshipsPartOf(m_sheetPart),
                    MakeRelationshipsXml({{"rId1", kRelBase + "drawing", "../drawings/" + drawing.mid(Folder(drawing).size())}}));
        overrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>")
                         .arg(XmlEscape(drawing));
    }

    // The content types of the new parts.
    QByteArray types = pkg.part(QStringLiteral("[Content_Types].xml"));
    bool pngKnown = false;
    if (!VisitXmlElements(
            types,
            [&](const QString& ns, const QString& name, const QMap<QString, QString>& a) {
                if (ns == kContentTypesNs && name == QStringLiteral("Default")
                    && a.value(QStringLiteral("Extension")).compare("png", Qt::CaseInsensitive) == 0)
                    pngKnown = true;
            },
            error))
        return false;
    // A png default is added only when a picture was stored and no Default already names png in
    // any case; it goes first in the insert.
    if (picture && !pngKnown)
        overrides.prepend(QStringLiteral("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    if (!InsertBeforeEndOf(
            types, kContentTypesNs, QStringLiteral("Types"),
            [&](const QString& p, const QMap<QString, QString>&) {
                QString out = overrides.join(QString());
                if (!p.isEmpty())
                    out.replace(QStringLiteral("<Override"), '<' + p + QStringLiteral(":Override"))
                        .replace(QStringLiteral("<Default"), '<' + p + QStringLiteral(":Default"));
                return out;
            },
            error))
        return false;
    pkg.setPart(QStringLiteral("[Content_Types].xml"), types);
    return true;
}

QByteArray ReportWorkbook::write(QString* error) const
{
    // The copy keeps m_pkg unchanged, so a failed or repeated write starts from the same package;
    // with no report sheet added, the package is written as held.
    OoxmlPackage pkg = m_pkg;
    if (!m_sheetPart.isEmpty() && !finishReportSheet(pkg, error))
        return {};
    return pkg.write(error);
}

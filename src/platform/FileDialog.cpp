#include "platform/FileDialog.h"

#include <QFileDialog>

namespace {
FileDialogSink* g_sink = nullptr;
QString g_title;
}

QString CurrentFileDialogTitle() { return g_title; }

void SetFileDialogSink(FileDialogSink* sink) { g_sink = sink; }

QString NameWithoutWildcards(const QString& path)
{
    const qsizetype cut = path.lastIndexOf('/') + 1;
    QString name = path.mid(cut);
    name.remove('*').remove('?');
    while (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty())
        return {};  // nothing was left of the name
    return path.left(cut) + name;
}

QString AskSaveFileName(const QString& proposedPath, const QString& filter, const QString& title)
{
    g_title = title;
    // The filters end in a wildcard ("*.xls*"), which the dialog copies into the name when
    // a file type is chosen.
    if (g_sink)
        return NameWithoutWildcards(g_sink->askSaveFileName(proposedPath, filter));
    // Appending to an existing file is the program's own rule, so no overwrite question.
    return NameWithoutWildcards(QFileDialog::getSaveFileName(nullptr, title, proposedPath, filter, nullptr,
                                                             QFileDialog::DontConfirmOverwrite));
}

QString AskOpenFileName(const QString& proposedPath, const QString& filter, const QString& title)
{
    g_title = title;
    if (g_sink)
        return g_sink->askOpenFileName(proposedPath, filter);
    return QFileDialog::getOpenFileName(nullptr, title, proposedPath, filter);
}

ScriptedFileDialog::ScriptedFileDialog() : m_previous(g_sink) { g_sink = this; }

ScriptedFileDialog::~ScriptedFileDialog() { g_sink = m_previous; }

QString ScriptedFileDialog::askSaveFileName(const QString& proposedPath, const QString& filter)
{
    m_asked.append({proposedPath, filter, false, g_title});
    return m_script.isEmpty() ? QString() : m_script.takeFirst();
}

QString ScriptedFileDialog::askOpenFileName(const QString& proposedPath, const QString& filter)
{
    m_asked.append({proposedPath, filter, true, g_title});
    return m_script.isEmpty() ? QString() : m_script.takeFirst();
}

#pragma once
// Save and open dialogs go through a seam, so tests can answer them with a path or with Cancel.
#include <QList>
#include <QString>

class FileDialogSink {
public:
    virtual ~FileDialogSink() = default;
    // Returns the chosen path, or an empty text when the user cancels.
    virtual QString askSaveFileName(const QString& proposedPath, const QString& filter) = 0;
    virtual QString askOpenFileName(const QString& proposedPath, const QString& filter) = 0;
};

// The sink in use; nullptr means the system's save dialog.
void SetFileDialogSink(FileDialogSink* sink);

// Opens the save dialog on the proposed folder and name, with a Qt filter list
// ("Name (*.ext);;..."); never asks about overwriting. Empty on Cancel. The name chosen
// never holds a wildcard.
QString AskSaveFileName(const QString& proposedPath, const QString& filter, const QString& title = {});
// The path with the wildcards ("*", "?") taken out of its file name, and the dots they
// leave at its end; empty when nothing is left of the name.
QString NameWithoutWildcards(const QString& path);
// Opens the open dialog on the proposed folder and name; only an existing file can be
// chosen. Empty on Cancel.
QString AskOpenFileName(const QString& proposedPath, const QString& filter, const QString& title = {});
// The title of the dialog being asked (empty: the system's own), for sinks that record it.
QString CurrentFileDialogTitle();

// Answers save and open dialogs from one script and records what each was asked;
// installs itself while it lives. An empty script answers Cancel.
class ScriptedFileDialog : public FileDialogSink {
public:
    struct Asked {
        QString proposedPath;
        QString filter;
        bool open = false;   // an open dialog, not a save dialog
        QString title;
    };
    ScriptedFileDialog();
    ~ScriptedFileDialog() override;

    QString askSaveFileName(const QString& proposedPath, const QString& filter) override;
    QString askOpenFileName(const QString& proposedPath, const QString& filter) override;

    void queuePath(const QString& path) { m_script.append(path); }
    void queueCancel() { m_script.append(QString()); }
    const QList<Asked>& asked() const { return m_asked; }

private:
    QList<QString> m_script;
    QList<Asked> m_asked;
    FileDialogSink* m_previous = nullptr;
};

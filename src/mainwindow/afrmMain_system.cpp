// The main window's commands that reach outside the program: the manual, the on-screen
// keyboard, the file browser, closing and restarting, and the advice texts. Programs are
// started from fixed paths with argument lists, never through a shell.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_system.h"
#include "platform/Autostart.h"
#include "platform/DataRoot.h"
#include "platform/HelpBox.h"
#include "platform/Launcher.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

const QString CR = QStringLiteral("\r");

// The desktop's on-screen keyboards, in the order they are tried.
const char* const kOnScreenKeyboards[] = {"/usr/bin/onboard", "/usr/bin/florence", "/usr/bin/matchbox-keyboard"};
// Opens a folder in the desktop's file browser.
const char* const kFileBrowserOpener = "/usr/bin/xdg-open";
// The manual's formats, in the order they are looked for.
const char* const kManualExtensions[] = {".pdf", ".html", ".htm"};

// Where the manual is looked for, without its extension; empty before the data folder is known.
QString ManualBasePath()
{
    if (gstrBaseFilePath.isEmpty())
        return QString();
    return gstrBaseFilePath + "/Manual/" + gstrOEM_ManualName;
}

// The manual shipped in the data folder, or empty when there is none.
QString ManualFilePath()
{
    const QString base = ManualBasePath();
    if (base.isEmpty())
        return QString();
    for (const char* ext : kManualExtensions)
        if (afrmMain::FileOrDirExists(base + ext))
            return base + ext;
    return QString();
}

// A folder is the program's own only when it was made for it: its name carries the maker's
// or the program's name ("olvan", "qcolorimeter-1.2"). A folder of many programs, the desktop
// or the home folder may hold nothing else today and still is not the program's to delete.
bool IsNamedForTheProgram(const QString& folder, const QString& programName)
{
    const QString name = QFileInfo(folder).fileName();
    return name.contains(QLatin1String("olvan"), Qt::CaseInsensitive) || name.contains(programName, Qt::CaseInsensitive);
}

// True when every entry of the folder is one of the program's own files: its name starts
// with the program file's name (as "qcolorimeter-sim" does), or it is the program's library.
bool HoldsOnlyTheProgramsFiles(const QString& folder, const QString& programName, const QString& libraryName)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        if (!name.startsWith(programName) && (libraryName.isEmpty() || name != libraryName))
            return false;
    return true;
}
} // namespace

QString ProgramLibraryFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ProgramLibraryFile), &info) == 0 || !info.dli_fname)
        return QString();
    const QFileInfo library(QFile::decodeName(info.dli_fname));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return library.canonicalFilePath() == program.canonicalFilePath() ? QString() : library.absoluteFilePath();
}

QStringList ProgramToDelete(const QString& programFile, const QString& libraryFile)
{
    const QFileInfo program(programFile);
    const QFileInfo library(libraryFile);
    const QString folder = QDir::cleanPath(program.absolutePath());
    const bool libraryInFolder = !libraryFile.isEmpty() && QDir::cleanPath(library.absolutePath()) == folder;
    const bool wholeFolder = IsNamedForTheProgram(folder, program.fileName())
        && HoldsOnlyTheProgramsFiles(folder, program.fileName(), libraryInFolder ? library.fileName() : QString());
    QStringList rows{wholeFolder ? "its program folder: " + folder : "its program file: " + program.absoluteFilePath()};
    // Left behind, the library would be of no use to anything.
    if (!libraryFile.isEmpty() && !(wholeFolder && libraryInFolder))
        rows << "its program library: " + library.absoluteFilePath();
    return rows;
}

void afrmMain::mnuManual_Click()
{
    const QString manual = ManualFilePath();
    if (manual.isEmpty()) {
        // The user is told where it was looked for, so a manual can be put there.
        QString looked = ManualBasePath();
        if (looked.isEmpty()) {
            looked = "the Manual folder of the data folder (not found yet)";
        } else {
            QStringList others;
            for (const char* ext : kManualExtensions)
                others << QString::fromLatin1(ext);
            const QString first = others.takeFirst();
            looked += first + " (or " + others.join(", ") + ")";
        }
        ShowText("The help file does not exist in its installed location, perhaps need to run the program install disk."
                     + CR + "Looked for: " + looked,
                 vbOKOnly);
        return;
    }
    const QString text = CR + "For the Manual, Press 'Help'.     " + CR + CR + "Press 'OK' to Return to Program." + CR;
    ShowHelpBox(gstrOEM_ManualName, text, [manual] {
        if (!OpenDocument(manual))
            ::ShowText("The manual " + manual + " could not be opened.", vbOKOnly);
    });
}

void afrmMain::mnuOnScreenKeyboard_Click()
{
    QStringList tried;
    for (const char* program : kOnScreenKeyboards) {
        switch (StartProgram(program)) {
        case LaunchResult::Started:
            return;
        case LaunchResult::Failed:
            ShowText(QStringLiteral("The on-screen keyboard %1 could not be started.").arg(program), vbOKOnly);
            return;
        case LaunchResult::Missing:
            tried << program;
            break;
        }
    }
    ShowText("No on-screen keyboard is installed on this pc." + CR + "Looked for: " + tried.join(", "), vbOKOnly);
}

void afrmMain::mnuRunExplorer_Click()
{
    const QString folder = gstrBaseFilePath.isEmpty() ? QDir::rootPath() : gstrBaseFilePath;
    if (StartProgram(kFileBrowserOpener, {folder}) != LaunchResult::Started)
        ShowText(QStringLiteral("The file browser could not be started (%1).").arg(kFileBrowserOpener), vbOKOnly);
}

// The updater is a program of the other operating system; there is none here.
void afrmMain::mnuRunNetbookUpdater_Click()
{
    ShowText("The " + gstrMakerName + " Updater program does not exist on this pc.  Contact " + gstrOEM_WebSite,
             vbOKOnly);
}

void afrmMain::mnuCloseRestartQClmtr_Click()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Checked while the window is still up, so a missing program leaves it open.
    if (!CanStartProgram(program)) {
        ShowText("The file " + program + " is not available", vbOKOnly);
        return;
    }
    close();
    FlushSettings();   // the new program reads what this one just saved
    if (StartProgram(program) != LaunchResult::Started)
        ShowText("The program " + program + " could not be started again.", vbOKOnly);
}

void afrmMain::mnuCloseQClmtr_Click() { close(); }
void afrmMain::mnuClose_Click() { close(); }

void afrmMain::mnuShutDownPC_Click()
{
    ShowText("this button shuts down the pc after closing all programs.  You do not really want to do that.", vbOKOnly);
}

// The desktop's autostart entry stands in for the other system's Startup folder: each
// choice of the item adds it or, when there, removes it, and says which.
void afrmMain::mnuStartOnStartup_Click()
{
    const QString entry = AutostartEntryPath();
    const QString program = gstrMakerName + " " + gstrProductName + " program";
    QString reason;
    if (AutostartEntryExists()) {
        if (!RemoveAutostartEntry(&reason)) {
            ShowText("The desktop autostart entry" + CR + entry + CR + "cannot be removed: " + reason + ".", vbOKOnly);
            return;
        }
        ShowText("The " + program + " no longer starts when you log in: its desktop autostart entry was removed:" + CR
                     + entry,
                 vbOKOnly);
        return;
    }
    if (!WriteAutostartEntry(QCoreApplication::applicationFilePath(), gstrMakerName + " " + gstrProductName, &reason)) {
        ShowText(FileFailureText(entry, reason), vbOKOnly);
        return;
    }
    ShowText("The " + program + " now starts when you log in: its desktop autostart entry was added:" + CR + entry + CR
                 + "Choose this item again to remove it.",
             vbOKOnly);
}

// There is no uninstaller here: the text names what to delete, by path.
void afrmMain::mnuUninstall_Click()
{
    QStringList rows{"To remove the " + gstrProductName + " program from this pc, quit it, then delete:"};
    rows << ProgramToDelete(QCoreApplication::applicationFilePath(), ProgramLibraryFile());
    rows << QStringList{"its settings folder: " + QFileInfo(SettingsFilePath()).absolutePath(),
                     "its data folder, with the calibration files, data logs and printouts (keep a copy of what you "
                     "need): " + DataRoot()};
    if (AutostartEntryExists())
        rows << "its desktop autostart entry: " + AutostartEntryPath();
    ShowText(rows.join(CR), vbOKOnly);
}

// The data root, the folders and database files made at start-up, and the small file
// helpers every window uses. Paths are written with "/".
#include "gamma/modGammaExcel.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/DataBaseError.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"
#include "qc/QcDataBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <stdexcept>

namespace {
const QString CR = QStringLiteral("\r");

// The per-user data folder, the last place the data root may be.
QString PerUserDataFolder()
{
    QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(user + "/" + gstrMakerNameCaps);
}

// A failure carries what the message says: the folder or file and the system's reason.
void MakeFolderOrFail(const QString& path)
{
    QString reason;
    if (!MakeFolder(path, &reason))
        throw std::runtime_error(FolderFailureText(path, reason).toStdString());
}

// Through the one writer: a copy cut by a full disk is never left under the name.
void CopyFile(const QString& from, const QString& to)
{
    QString reason;
    if (!CopyFileWhole(from, to, &reason))
        throw std::runtime_error(FileFailureText(to, reason).toStdString());
}

// An empty SQLite database; the QC code adds its table when it first uses the file.
bool CreateEmptyDatabaseFile(const QString& path)
{
    const QString connection = "template-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (db.open()) {
            // Writing the header page makes the file a database in its own right.
            ok = QSqlQuery(db).exec("PRAGMA user_version = 0") && QSqlQuery(db).exec("VACUUM");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok && QFileInfo::exists(path);
}
} // namespace

QString afrmMain::FindDataRootFolder()
{
    const QString marker = "/GammaData/Template/CIE1931xyBackground.olv";
    QStringList candidates;
    const QString env = qEnvironmentVariable("OLVAN_DATA_ROOT");
    if (!env.isEmpty()) {
        candidates << QDir::cleanPath(env);  // overrides every other place
    } else {
        const QFileInfo opt("/opt/" + gstrMakerNameCaps);
        if (opt.isDir() && opt.isWritable())
            candidates << opt.absoluteFilePath();
        candidates << PerUserDataFolder();
    }
    for (const QString& c : candidates) {
        if (FileOrDirExists(c + marker))
            return c;
    }
    // Without an installer's marker the program lays the data root out itself, in the
    // first usable place.
    const QString root = DataRoot();
    if (MakeFolders(root))
        return root;
    ShowText("At startup, we are unable to verify the file path of the stored Olvan Files.  "
             "Has the install disk been run on this pc?",
             vbOKOnly);
    return {};
}

void afrmMain::CheckOrArrangeFilesAndFolders()
{
    try {
        const QString root = gstrBaseFilePath;
        for (const char* sub : {"", "/DataBase", "/DataBase/Template", "/DataBase/Archive", "/TempWhiteFiles",
                                "/GammaData", "/GammaData/Template"}) {
            const QString folder = root + sub;
            if (!FileOrDirExists(folder))
                MakeFolderOrFail(folder);
        }
        CreateDefaultWhiteSpecFilesIfTheyDoNotExist();
        ArrangeChartBackgroundPictures();

        // A database file the QC windows need, with its table, or the start says which and why.
        // A file that is there and no database is not mended here: the windows say so on use.
        const auto ensureTable = [](const QString& path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || (file.size() > 0 && !file.read(16).startsWith("SQLite format 3")))
                return;
            file.close();
            QString reason;
            if (!QcDataBase::EnsureTable(path, &reason))
                throw std::runtime_error(FileFailureText(path, reason).toStdString());
        };
        const QString templates = root + "/DataBase/Template/";
        const QString makerTemplate = templates + "Olvan_Q_QC_DataBaseTemplate.db";
        const QString templateFile = templates + gstrOEM_FilePrefix + "_QC_DataBaseTemplate.db";
        if (FileOrDirExists(makerTemplate) && !FileOrDirExists(templateFile))
            CopyFile(makerTemplate, templateFile);
        // What an installer would have put there: an empty template.
        if (!FileOrDirExists(templateFile))
            CreateEmptyDatabaseFile(templateFile);
        ensureTable(templateFile);

        const QString database = root + "/DataBase/" + gstrOEM_FilePrefix + "_QC_DataBase.db";
        if (!FileOrDirExists(database)) {
            if (!FileOrDirExists(templateFile)) {
                ShowText("The file '" + gstrOEM_FilePrefix + "_QC_DataBaseTemplate.db'" + CR + "in the '"
                             + gstrBaseFilePath + "/DataBase/Template' path is missing." + CR + CR
                             + "Please Reinstall the  " + gstrProductName + "  Program." + CR + "Contact "
                             + gstrOEM_WebSite + " if you need an installation disk.",
                         vbOKOnly, QStringLiteral("Startup Check"));
                return;
            }
            ShowText("I am creating a new (empty) QC_DataBase file.", vbOKOnly);
            CopyFile(templateFile, database);
        }
        for (const char* copy : {"_QC_DataBaseTemplate2.db", "_QC_DataBaseTemplate3.db"}) {
            const QString working = templates + gstrOEM_FilePrefix + copy;
            if (!FileOrDirExists(working))
                CopyFile(templateFile, working);
            ensureTable(working);
        }
        // A live file without the table gets it; one holding rows is never replaced.
        ensureTable(database);
    } catch (const std::exception& e) {
        ShowText("error in subroutine CheckOrArrangeFilesAndFolders" + CR + QString::fromStdString(e.what()), vbOKOnly);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine CheckOrArrangeFilesAndFolders"), vbOKOnly);
    }
}

bool afrmMain::FileOrDirExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString afrmMain::GetTheBaseName(QString& path)
{
    for (qsizetype p = path.indexOf('/'); p >= 0; p = path.indexOf('/'))
        path = path.mid(p + 1);
    return path;
}

QString afrmMain::ExtractTheFileNameWithoutExtensionFromThisPathString(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString afrmMain::VerifyOrCreateThisFilePath(const QString& path)
{
    QString folder;
    for (qsizetype p = path.indexOf('/'); p >= 0; p = path.indexOf('/', p + 1)) {
        folder = path.left(p);
        // The text before a leading "/" is the file system's root, which always exists.
        if (folder.isEmpty() || FileOrDirExists(folder))
            continue;
        QString reason;
        if (!MakeFolder(folder, &reason)) {
            ::ShowText("error in function VerifyOrCreateThisFilePath\r" + FolderFailureText(folder, reason), vbOKOnly);
            return {};
        }
    }
    return folder;
}

long afrmMain::ShowFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? long(info.size()) : 0;
}

void afrmMain::PrintDataBaseError(int errorNumber, const QString& moduleName)
{
    // Inside a catch block the failure's own reason goes with the number.
    PrintDataBaseErrorWithReason(errorNumber, moduleName, CaughtReason());
}

void PrintDataBaseErrorWithReason(int errorNumber, const QString& moduleName, const QString& reason)
{
    ::ShowText(" " + gstrProductName + "  v " + QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision)
                 + CR + "There was an error in " + moduleName + " module. Error#" + QString::number(errorNumber)
                 + (reason.isEmpty() ? QString() : CR + reason),
             vbOKOnly);
}

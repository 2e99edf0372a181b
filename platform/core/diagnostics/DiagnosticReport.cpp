/*
 * Gathers a system summary, the logs and the crash reports into one zip file. CreateAsync moves
 * its arguments into work on the thread pool, where WriteArchive adds system.txt, then the logs,
 * then the crash reports, and finally writes the archive out. File texts pass through the redactor
 * on their way in; the summary is added as built. The summary describes the running process, read
 * from the kernel, the C library, /proc and the loader's list of modules.
 */
#include "platform/core/diagnostics/DiagnosticReport.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/diagnostics/RoundTripTime_p.h"
#include "platform/core/diagnostics/SensitiveDataRedactor.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QSysInfo>

#include <gnu/libc-version.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::core::diagnostics::DiagnosticReport {

namespace {

// Counts the files visited, including those that could not be read and were left out.
constexpr int maxFilesPerFolder = 50;

QString ArchitectureName(const QString &cpu)
{
    if (cpu == QLatin1String("x86_64")) {
        return QStringLiteral("X64");
    }
    if (cpu == QLatin1String("i386") || cpu == QLatin1String("i686")) {
        return QStringLiteral("X86");
    }
    if (cpu == QLatin1String("arm64") || cpu == QLatin1String("aarch64")) {
        return QStringLiteral("Arm64");
    }
    // The exact test for "arm64" must stay above this one, since that name starts with "arm" too.
    // A name that matches nothing, such as riscv64, is returned unchanged.
    if (cpu.startsWith(QLatin1String("arm"))) {
        return QStringLiteral("Arm");
    }
    return cpu;
}

// The value of one KEY=value line of a small system file such as /etc/os-release, quotes removed.
std::optional<QString> ValueOf(const QString &path, const QString &key, QChar separator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // With the separator included, a key cannot match a longer one that starts the same way:
    // "VERSION=" does not match "VERSION_ID=".
    const QString prefix = key + separator;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            QString value = line.mid(prefix.size()).trimmed();
            // The length test keeps a value that is a single quote character from counting as both
            // its opening and its closing quote.
            if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

QString OperatingSystem()
{
    // Zeroed first, so that the fields read as empty strings if uname fails.
    utsname names {};
    ::uname(&names);
    const QString kernel = QString::fromUtf8(names.sysname) + QLatin1Char(' ') + QString::fromUtf8(names.release);
    const QString distribution =
        ValueOf(QStringLiteral("/etc/os-release"), QStringLiteral("PRETTY_NAME"), QLatin1Char('='))
            .value_or(QSysInfo::prettyProductName());
    return distribution + QStringLiteral(", ") + kernel + QStringLiteral(" (") +
           ArchitectureName(QString::fromUtf8(names.machine)) + QLatin1Char(')');
}

#ifdef __clang__
constexpr const char *compiler = "Clang " __clang_version__;
#else
constexpr const char *compiler = "GCC " __VERSION__;
#endif

QString Runtime()
{
    return QStringLiteral("Qt %1, GNU C Library %2, built with %3")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(gnu_get_libc_version()),
             QString::fromLatin1(compiler).trimmed());
}

qint64 ResidentMegabytes()
{
    // A line "VmRSS:   204800 kB" comes back as "204800 kB"; its first word divided by 1024 gives
    // 200. When the line cannot be read, the result is 0.
    const std::optional<QString> rss =
        ValueOf(QStringLiteral("/proc/self/status"), QStringLiteral("VmRSS"), QLatin1Char(':'));
    return rss ? rss->section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLongLong() / 1024 : 0;
}

// "6.4.2.0" from a library file name such as libQt6Core.so.6.4.2; empty when the name has no version.
QString ModuleVersion(const QString &fileName)
{
    const qsizetype at = fileName.indexOf(QLatin1String(".so."));
    if (at < 0) {
        return {};
    }
    QStringList parts;
    for (const QString &part : fileName.mid(at + 4).split(QLatin1Char('.'))) {
        bool number = false;
        part.toUInt(&number);
        if (!number || parts.size() == 4) {
            break;
        }
        parts.append(part);
    }
    if (parts.isEmpty()) {
        return {};
    }
    while (parts.size() < 4) {
        parts.append(QStringLiteral("0"));
    }
    return parts.join(QLatin1Char('.'));
}

// Called by dl_iterate_phdr once per loaded module. The name is copied out for use after the walk;
// returning 0 continues the walk, and any other value would end it.
int CollectModule(dl_phdr_info *info, size_t, void *data)
{
    static_cast<std::vector<QString> *>(data)->push_back(QFile::decodeName(info->dlpi_name));
    return 0;
}

QStringList ModuleLines()
{
    std::vector<QString> paths;
    ::dl_iterate_phdr(&CollectModule, &paths);
    std::vector<std::pair<QString, QString>> modules; // base name, version
    for (QString path : paths) {
        if (path.isEmpty()) {
            path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); // the program itself
        }
        const QString target = QFileInfo(path).canonicalFilePath();
        const QString versionSource = QFileInfo(target.isEmpty() ? path : target).fileName();
        modules.emplace_back(QFileInfo(path).fileName(), ModuleVersion(versionSource));
    }
    std::sort(modules.begin(), modules.end());
    QStringList lines;
    for (const auto &[name, version] : modules) {
        lines.append(QStringLiteral("  ") + name + QLatin1Char(' ') + version);
    }
    return lines;
}

// The text of one file, honouring a byte-order mark (UTF-8 otherwise); nothing when it cannot be read.
std::optional<QString> ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A refused file throws and so ends the gathering, while other failures, such as a file
        // deleted since it was listed, only leave that file out.
        if (file.error() == QFileDevice::PermissionsError) {
            throw UnauthorizedAccessException(QStringLiteral("Access to the file %1 was denied.").arg(path));
        }
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // A read that failed midway is dropped whole, so the report never holds part of a file as if
    // it were complete.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

void AddFolder(filesystem::ZipArchiveWriter &archive, const QString &folder, const QString &prefix, const std::stop_token &stop)
{
    // Subfolders are not entered, and the iterator promises no order, so in a folder with more
    // than 50 files the ones taken need not be the newest.
    QDirIterator files(folder, QDir::Files | QDir::Hidden);
    for (int taken = 0; taken < maxFilesPerFolder && files.hasNext(); ++taken) {
        const QString path = files.next();
        // Checked once per file before it is read, so a file already being processed is finished
        // first.
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
        if (const std::optional<QString> text = ReadText(path)) {
            // The redactor works on decoded text and the result is encoded again, so a UTF-16 log
            // ends up in the archive as UTF-8.
            archive.AddDeflated(prefix + QLatin1Char('/') + files.fileName(),
                                SensitiveDataRedactor::Redact(*text).toUtf8());
        }
    }
}

// The report is written through the atomic writer: it appears whole or not at all. A report cut short
// while its files are gathered (a cancellation, a refused file) still holds what was gathered, and that
// first failure is reported afterwards; a failure writing the report leaves no file.
void WriteArchive(const QString &zipPath, const ProductInfo &product, const AppPaths &paths,
                  const std::stop_token &stop)
{
    filesystem::ZipArchiveWriter archive;
    std::exception_ptr cutShort;
    try {
        archive.AddDeflated(QStringLiteral("system.txt"), BuildSystemSummary(product).toUtf8());
        AddFolder(archive, paths.Logs(), QStringLiteral("logs"), stop);
        AddFolder(archive, QDir(paths.Root()).filePath(QStringLiteral("crashes")), QStringLiteral("crashes"), stop);
    } catch (const Exception &) {
        // Kept beyond the catch block so that the archive can still be written before the error is
        // passed on. Anything not derived from Exception leaves at once, and no report is written.
        cutShort = std::current_exception();
    }
    try {
        // The writer's stop token is ignored and the caller's is not passed on, because a
        // cancelled run must still save what it gathered.
        filesystem::AtomicFileWriter::Write(
            zipPath, [&archive](QIODevice &output, std::stop_token) { archive.WriteTo(output); }, true);
    } catch (const Exception &) {
        // If gathering has failed already, a failure to write is dropped here, and the first error
        // is the one the caller sees.
        if (!cutShort) {
            throw;
        }
    }
    if (cutShort) {
        std::rethrow_exception(cutShort);
    }
}

} // namespace

QString BuildSystemSummary(const ProductInfo &product, const QDateTime &generatedUtc)
{
    // Lines end in CR LF, and the empty string makes the blank line before the module list. The
    // locale name changes form, from en_US to en-US.
    QStringList lines{
        QStringLiteral("Product: %1 (%2) %3").arg(product.DisplayName, product.Id, product.VersionText()),
        QStringLiteral("Generated (UTC): ") + RoundTripUtc(generatedUtc),
        QStringLiteral("OS: ") + OperatingSystem(),
        QStringLiteral("Process architecture: ") + ArchitectureName(QSysInfo::buildCpuArchitecture()),
        QStringLiteral("Runtime: ") + Runtime(),
        QStringLiteral("Processors: ") + QString::number(::sysconf(_SC_NPROCESSORS_ONLN)),
        QStringLiteral("UI culture: ") + QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')),
        QStringLiteral("Working set (MB): ") + QString::number(ResidentMegabytes()),
        QString(),
        QStringLiteral("Loaded assemblies:"),
    };
    lines += ModuleLines();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QCoro::Task<> CreateAsync(QString zipPath, ProductInfo product, AppPaths paths, std::stop_token stop)
{
    // The work owns its copies, so it does not depend on the caller's objects staying alive, and
    // the copied stop token still sees the caller's request. The work is queued when CreateAsync
    // is called, not when the task is awaited; what WriteArchive throws reaches the awaiting
    // coroutine.
    return RunOnPool([zipPath = std::move(zipPath), product = std::move(product), paths = std::move(paths), stop] {
        WriteArchive(zipPath, product, paths, stop);
    });
}

} // namespace quorin::core::diagnostics::DiagnosticReport

/*
 * Checks update offers from the registry and prepares their installation on Windows. veskOffer
 * accepts an app's windows entry only when its build is newer, its size is a non-negative whole
 * number, its optional digest is 64 hex digits, and its package URL is fetchable and ends in a
 * plain file name. veskApplyScript then writes a PowerShell script that waits for this process to
 * end, unpacks the package and copies it over the install folder. The quoting and name checks keep
 * registry values from changing what that script does.
 */
#include "vesk_update.h"

#include "api/api.h"
#include "api/coerce.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace videos {

namespace {

// PowerShell ends a single-quoted string at the typographic single quotes too, not only at
// the apostrophe.
bool powerShellQuote(QChar c)
{
    return c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
}

// Single-quoted for PowerShell: each quote inside is doubled, which PowerShell reads as that
// one character.
QString quoted(const QString &text)
{
    // Each quote is appended twice, so it's becomes 'it''s'.
    QString result(QLatin1Char('\''));
    for (const QChar c : text) {
        if (powerShellQuote(c)) {
            result += c;
        }
        result += c;
    }
    return result + QLatin1Char('\'');
}

bool windowsDeviceName(const QString &name)
{
    // Windows reserves these names in any folder, in any letter case and with any extension, so
    // nul.zip and Com1 both match, as do the superscript-digit forms.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

std::optional<qint64> veskWholeNumber(const Json &value)
{
    // Null or absent counts as 0. An absent build is therefore never newer than a non-negative
    // current build, and an absent size gives size 0.
    if (value.is_null()) {
        return 0;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const auto n = value.get<quint64>();
        // Unsigned values beyond the qint64 range are refused rather than wrapped to a negative
        // number.
        return n <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(n))
                                                                : std::nullopt;
    }
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // Finite floats within the bound are truncated toward zero, so 12.9 gives 12. Strings,
        // booleans and anything else give no number.
        if (std::isfinite(n) && std::abs(n) < 9.0e15) {
            return qint64(n);
        }
    }
    return std::nullopt;
}

bool veskPlainFileName(const QString &name)
{
    static const QRegularExpression dotsOnly(QStringLiteral("^\\.*$"));
    // A name made only of dots, or one holding a separator or drive colon, could point at another
    // folder. Windows also drops a trailing dot or space, so such a name would not be the file
    // actually written.
    if (dotsOnly.match(name).hasMatch() || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
        name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) ||
        windowsDeviceName(name)) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("<>\"|?*").contains(c)) {
            return false;
        }
    }
    return true;
}

bool veskFetchableUrl(const QUrl &url)
{
    // Only https to any host, or plain http to a loopback host, passes. Hostless URLs and other
    // schemes fail.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

std::optional<QString> veskPackageName(const QString &zip)
{
    // The last segment as sent, then decoded: an escaped "/" inside it is no separator.
    const QString path = QUrl(zip).path(QUrl::FullyEncoded);
    // For a path /a/b%2Fc.zip, the last encoded segment is b%2Fc.zip. It decodes to b/c.zip, which
    // veskPlainFileName then refuses.
    const QString name =
        QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    // The name goes into the install script; a typographic quote there is only ever a trick.
    const bool typographicQuote = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        // The plain apostrophe is allowed, because quoted doubles it.
        return powerShellQuote(c) && c != QLatin1Char('\'');
    });
    return veskPlainFileName(name) && !typographicQuote ? std::optional<QString>(name)
                                                        : std::nullopt;
}

std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 currentBuild)
{
    if (!app.windows) {
        return std::nullopt;
    }
    const Json &windows = *app.windows;
    const std::optional<qint64> build = veskWholeNumber(coerce::member(windows, "build"));
    const std::optional<qint64> size = veskWholeNumber(coerce::member(windows, "size"));
    const Json &zip = coerce::member(windows, "zip");
    // Only a strictly newer build is offered: with currentBuild 500, a build of 500 gives nothing
    // and 501 gives an offer.
    if (!build || *build <= currentBuild || !zip.is_string() || !size || *size < 0) {
        return std::nullopt;
    }
    VeskUpdate offer{app, *build, *size, coerce::str(zip), {}};
    const Json &digest = coerce::member(windows, "sha256");
    if (!digest.is_null()) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        offer.sha256 = coerce::str(digest);
        if (!hex.match(offer.sha256).hasMatch()) {
            return std::nullopt; // a digest that cannot be checked is no digest to trust
        }
        offer.sha256 = offer.sha256.toLower();
    }
    if (offer.zip.isEmpty() || !veskFetchableUrl(QUrl(offer.zip)) || !veskPackageName(offer.zip)) {
        return std::nullopt;
    }
    return offer;
}

QString veskBuildDate(qint64 build)
{
    // build counts minutes after this UTC start. With the 330-minute shift, build 0 is 05:30 on
    // the start day.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The 330 minutes put the date in Indian Standard Time.
    return start.addSecs((build + 330) * 60).toString(QStringLiteral("dd-MM-yyyy"));
}

QString veskApplyScript(const QString &dest, const QString &executable, qint64 pid, bool restart,
                        const QString &work, const QString &package)
{
    // Every outside value enters single-quoted, and the script uses it only through -LiteralPath,
    // so wildcard characters are not expanded. The script waits up to 120 s for pid to end. A
    // robocopy exit code of 8 or more counts as failure, and any failure inside try is appended to
    // a log beside the package.
    QStringList lines{
        QStringLiteral("$zip = ") + quoted(package) + QStringLiteral("; $work = ") + quoted(work) +
            QStringLiteral("; $dest = ") + quoted(dest) + QStringLiteral("; $exe = ") +
            quoted(executable),
        QStringLiteral("Wait-Process -Id ") + QString::number(pid) +
            QStringLiteral(" -Timeout 120 -ErrorAction SilentlyContinue"),
        QStringLiteral("Start-Sleep -Milliseconds 700"),
        QStringLiteral("try {"),
        QStringLiteral("  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work "
                       "-Recurse -Force }"),
        QStringLiteral("  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force "
                       "-ErrorAction Stop"),
        QStringLiteral("  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object "
                       "-First 1"),
        QStringLiteral("  if (-not $src) { throw \"empty update\" }"),
        QStringLiteral("  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | "
                       "Out-Null"),
        QStringLiteral("  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy "
                       "$LASTEXITCODE)\" }"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force; Remove-Item "
                       "-LiteralPath $zip -Force"),
        QStringLiteral("} catch { Add-Content -LiteralPath ($zip + \".log\") -Value (\"\" + "
                       "(Get-Date) + \" \" + $_) }"),
    };
    // The restart comes after the try/catch, so the program is started again whether or not the
    // copy succeeded.
    if (restart) {
        lines << QStringLiteral("Start-Process -FilePath $exe");
    }
    QString script;
    for (const QString &line : lines) {
        script += line + QStringLiteral("\r\n");
    }
    return script;
}

} // namespace videos

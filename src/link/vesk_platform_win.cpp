// What self-update needs of Windows, through the Qt-free Windows layer: the installer starts
// without a console window and outlives this process.
#include "vesk_platform.h"

#include "platform/win/win_process.h"

#include <string>
#include <vector>

namespace videos {

namespace {

class WindowsPlatform final : public VeskPlatform
{
public:
    QString executablePath() const override
    {
        return QString::fromStdWString(win::executablePath());
    }
    qint64 processId() const override { return qint64(win::processId()); }
    QString updatesFolder() const override
    {
        return QString::fromStdWString(win::temporaryFolder()) + QStringLiteral("\\vesk_updates");
    }
    bool installsPackages() const override { return true; }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        std::vector<std::wstring> wide;
        for (const QString &argument : arguments) {
            wide.push_back(argument.toStdWString());
        }
        return win::startDetached(program.toStdWString(), wide);
    }
    void exitNow() override { win::endProcess(0); }
};

} // namespace

std::unique_ptr<VeskPlatform> windowsVeskPlatform()
{
    return std::make_unique<WindowsPlatform>();
}

} // namespace videos

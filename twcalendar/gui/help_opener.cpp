#include "twcalendar/gui/help_opener.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <system_error>

namespace twcal {

void DesktopHelpOpener::open(const std::filesystem::path& file,
                             const std::filesystem::path& directory) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return;
  // A desktop without xdg-open makes startDetached fail: nothing to show.
  QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(file.string())},
                          QString::fromStdString(directory.string()));
}

}  // namespace twcal

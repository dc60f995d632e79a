#include "twcalendar/settings/ini_settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QVariant>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/file_io.h"

namespace twcal {

namespace {

constexpr char kOrganisation[] = "Vindrel Enterprises, Inc.";
constexpr char kApplication[] = "Calendar";
constexpr char kGroup[] = "Colors";

QString key_of(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString environment_dir(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

std::optional<std::uint32_t> parse_u32(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  if (first == last) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

IniSettingsStore::IniSettingsStore(QString user_file, QStringList system_files)
    : user_file_(std::move(user_file)), system_files_(std::move(system_files)) {}

QString IniSettingsStore::file_in(const QString& config_dir) {
  return config_dir + '/' + kOrganisation + '/' + kApplication + ".ini";
}

IniSettingsStore IniSettingsStore::for_user() {
  // Relative paths in these variables are invalid and ignored, as the
  // desktop's own programs do.
  QString home = environment_dir("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(home)) home = QDir::homePath() + "/.config";
  QStringList systems;
  for (const QString& dir : environment_dir("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir)) systems << file_in(dir);
  if (systems.isEmpty()) systems << file_in("/etc/xdg");
  return IniSettingsStore(file_in(home), systems);
}

std::optional<QString> IniSettingsStore::find(std::string_view name) const {
  QStringList files{user_file_};
  files << system_files_;
  for (const QString& file : files) {
    // QSettings would wait on a FIFO and read a device without end.
    if (!platform::regular_file_within_limit(QFile::encodeName(file).toStdString())) continue;
    // Lines QSettings cannot parse give no entries; whatever it could parse
    // still counts. (Its status is no guide: parsed files are cached and a
    // second look reports no error.)
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    if (!settings.contains(key_of(name))) continue;
    const QVariant value = settings.value(key_of(name));
    if (value.typeId() != QMetaType::QString) return std::nullopt;  // a list: "a, b"
    return value.toString();
  }
  return std::nullopt;
}

std::optional<std::uint32_t> IniSettingsStore::read_u32(std::string_view name) {
  const auto text = find(name);
  if (!text) return std::nullopt;
  return parse_u32(*text);
}

std::optional<std::string> IniSettingsStore::read_string(std::string_view name) {
  const auto text = find(name);
  if (!text) return std::nullopt;
  return text->toStdString();
}

bool IniSettingsStore::write(std::string_view name, const QVariant& value) {
  QSettings settings(user_file_, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  settings.setValue(key_of(name), value);
  settings.endGroup();
  settings.sync();
  // A format error only says that lines of the old file were dropped: the
  // file is ours, and what it held of value was kept.
  return settings.status() != QSettings::AccessError;
}

bool IniSettingsStore::write_u32(std::string_view name, std::uint32_t value) {
  return write(name, QString::number(value));
}

bool IniSettingsStore::write_string(std::string_view name, std::string_view value) {
  return write(name, QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

}  // namespace twcal

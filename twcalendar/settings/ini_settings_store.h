// The settings store on Linux: an INI file per user that mirrors the key
// "SOFTWARE\Vindrel Enterprises, Inc.\Calendar\Colors" as
// <config dir>/Vindrel Enterprises, Inc./Calendar.ini, group [Colors].
//
// Reads take the user's file first and, for values it lacks, the same file in
// the system configuration directories, so that an administrator can preset
// the colours for everyone. Writes go to the user's file only and reach the
// disk at once; lines of the user's file that are not settings are dropped
// by the first write.
#pragma once

#include <QString>
#include <QStringList>

#include "twcalendar/model/settings_store.h"

namespace twcal {

class IniSettingsStore : public SettingsStore {
 public:
  IniSettingsStore(QString user_file, QStringList system_files);

  // The files XDG_CONFIG_HOME (else ~/.config) and XDG_CONFIG_DIRS (else
  // /etc/xdg) name, read when called.
  static IniSettingsStore for_user();
  static QString file_in(const QString& config_dir);

  std::optional<std::uint32_t> read_u32(std::string_view name) override;
  std::optional<std::string> read_string(std::string_view name) override;
  bool write_u32(std::string_view name, std::uint32_t value) override;
  bool write_string(std::string_view name, std::string_view value) override;

  const QString& user_file() const { return user_file_; }
  const QStringList& system_files() const { return system_files_; }

 private:
  // The raw text of `name` from the first file that has it; empty optional
  // when no file has it or the entry holds more than one text.
  std::optional<QString> find(std::string_view name) const;
  bool write(std::string_view name, const QVariant& value);

  QString user_file_;
  QStringList system_files_;
};

// A 32-bit value as the INI file holds it: decimal, signed or unsigned
// (-1 is 0xFFFFFFFF). Anything else, or a number beyond 32 bits, is nothing.
std::optional<std::uint32_t> parse_u32(const QString& text);

}  // namespace twcal

#pragma once
// The texts that the autostart backends write, kept apart from the system calls so that both
// platforms' rules can be checked anywhere.

#include <string>

namespace platform {

// Data of the Windows `Run` value: the path as it is, or between double quotes when it holds
// a space. The shell splits an unquoted Run value at its spaces, so "C:\Program Files\x.exe"
// would start "C:\Program.exe" if such a file were planted there.
std::string RunValueData(const std::string& executablePath);

// The path as one argument of a desktop entry's Exec key: quoted when it holds a reserved
// character ('"', '`', '$' and '\' escaped inside the quotes), '%' doubled, then written with
// the string escapes of desktop-entry values (backslash, newline, tab, carriage return).
std::string DesktopExecArgument(const std::string& executablePath);

// What keeps common readers of autostart entries from starting the entry that
// DesktopExecArgument writes for a path, although the entry is as the desktop entry standard
// says. Found by trying GLib 2.74 (`gio launch`, as GNOME starts entries) and systemd's
// autostart generator with systemd's own check of the unit it writes (as systemd-managed
// sessions start entries) on the entries for every printable character and for control
// characters:
// - '%': both look the program up before they turn "%%" back into '%';
// - '\': the generator unescapes the argument once more ("\a" becomes a control character);
// - a control character (a tab, a line break, a carriage return, ...): GLib starts the path,
//   systemd does not; the generator makes no unit of a carriage return outside quotes, and
//   systemd refuses to load any unit whose program path holds a control character.
struct DesktopStartTrouble {
  std::string characters;  // those the path holds, each once: '%', '\', then control
                           // characters in the order they come in the path
  bool glib = false;       // GLib does not start it
  bool systemd = false;    // a systemd-managed session does not start it
};
DesktopStartTrouble DesktopStartTroubleOf(const std::string& executablePath);

// A byte below 0x20, or DEL: what the readers of entries treat as a control character.
// Compared as unsigned, since char is unsigned on some processors (arm64).
inline bool IsControlCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}

// Whole XDG autostart entry that starts `executablePath`, shown under the name `name`. Its
// TryExec names the program too, so that readers skip the entry quietly once the program is
// gone (an entry left in a home, or a package's entry kept after removal until purge).
std::string DesktopEntryText(const std::string& name, const std::string& executablePath);

// File name of that entry for the registration `valueName`: lower-case letters and digits,
// everything else as '-', and ".desktop" ("Harbovale Scheduler" -> "harbovale-scheduler.desktop").
std::string DesktopEntryFileName(const std::string& valueName);

}  // namespace platform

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
// says. Found by trying GLib (`gio launch`, as GNOME starts entries) and systemd's autostart
// generator (as systemd-managed sessions do) on the entries for every printable character:
// - '%': both look the program up before they turn "%%" back into '%';
// - '\': the generator unescapes the argument once more ("\a" becomes a control character);
// - a carriage return: GLib splits the argument there, and so does the generator when the
//   path is not quoted (it holds no other reserved character).
struct DesktopStartTrouble {
  std::string characters;  // those the path holds, each once, in the order above
  bool glib = false;       // GLib does not start it
  bool systemd = false;    // the generator makes no unit of it
};
DesktopStartTrouble DesktopStartTroubleOf(const std::string& executablePath);

// Whole XDG autostart entry that starts `executablePath`, shown under the name `name`.
std::string DesktopEntryText(const std::string& name, const std::string& executablePath);

// File name of that entry for the registration `valueName`: lower-case letters and digits,
// everything else as '-', and ".desktop" ("Harbovale Scheduler" -> "harbovale-scheduler.desktop").
std::string DesktopEntryFileName(const std::string& valueName);

}  // namespace platform

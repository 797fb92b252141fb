// The stand-in for the program manager: its DDE command language, and program groups made as
// desktop menu entries in the user's own folders (a submenu per group, an entry per item).
#pragma once

#include "platform/win/types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat::progman {

// One command of an execute text: [Name("arg","arg")].
struct Command {
  std::string Name;
  std::vector<std::string> Args;
  bool operator==(const Command&) const = default;
};

// Parses a whole execute text: commands one after another with nothing between them, each an
// opening bracket, the name, the arguments in parentheses, each in double quotes and separated
// by commas without spaces, and a closing bracket. Answers nothing, with the reason in *error,
// for anything else.
std::optional<std::vector<Command>> ParseCommands(const std::string& text,
                                                  std::string* error = nullptr);

// The per-user folders of the desktop menu ($XDG_DATA_HOME, $XDG_CONFIG_HOME, or their
// defaults under the home (HOME, else the password database's); relative values are ignored,
// as the base directory rules say).
struct Folders {
  std::filesystem::path Applications; // DATA/applications: the entries
  std::filesystem::path Directories;  // DATA/desktop-directories: the submenus' names
  std::filesystem::path Menus;        // CONFIG/menus/applications-merged: the submenus
  std::filesystem::path Icons;        // DATA/icons/hicolor: the icon theme, a folder per size
};
std::optional<Folders> UserFolders();

// Pieces of the desktop entry format, public for the tests.
// An argument of an Exec line, always quoted: answers nothing for text with control characters
// or that is not UTF-8, which no quoting can carry safely.
std::optional<std::string> QuoteExecArgument(const std::string& arg);
// A string value: backslash, and the line breaks and tabs that would end or change the line.
std::string EscapeValue(const std::string& value);
// File names and categories are derived from names through this, never from the raw text:
// lowercase letters and digits, every other run of characters one '-'.
std::string Slug(const std::string& name);

// What this system's program manager knows about the programs it shows: the icon inside a
// program file (on a real system read from the program itself), and which program shows
// documents of a kind ("dm.exe --winhelp" shows ".hlp" files).
void RegisterProgramIcon(const std::string& programFile, const std::string& iconName, HICON icon);
void RegisterDocumentViewer(const std::string& extension, const std::string& programFile,
                            const std::string& option);
void ForgetRegistrations(); // tests

// One conversation's program manager: the current group and the command interpreter.
class ProgramManager {
public:
  explicit ProgramManager(Folders folders);
  // Makes the folders; false when any of them cannot be written (the program manager does not
  // answer).
  bool Ready();
  // Carries out a whole execute text; false at the first command that fails (those before it
  // stay done), or with nothing done when the text is malformed. LastError says why.
  bool Execute(const std::string& text);
  const std::string& LastError() const { return Error; }

  // The files of a group and its items.
  std::filesystem::path EntryFile(const std::string& group, const std::string& item) const;
  std::filesystem::path DirectoryFile(const std::string& group) const;
  std::filesystem::path MenuFile(const std::string& group) const;

private:
  bool Run(const Command& c);
  bool CreateGroup(const std::string& name);
  bool DeleteGroup(const std::string& name);
  bool AddItem(const std::string& commandLine, const std::string& name, const std::string& icon);
  bool DeleteItem(const std::string& name);
  bool Fail(const std::string& why);

  Folders Dirs;
  std::optional<std::string> CurrentGroup;
  std::string Error;
};

} // namespace plat::progman

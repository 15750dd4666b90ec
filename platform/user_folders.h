#pragma once
// The player's own folders, found by the freedesktop.org rules: the base directories
// (XDG_CONFIG_HOME and its default) and the user directories (XDG_PICTURES_DIR, from the
// environment or from user-dirs.dirs).
#include <string>

namespace platform {

// $HOME, else the password database's home folder; empty when there is none.
std::string homeDirectory();
// $XDG_CONFIG_HOME/daubrix, else ~/.config/daubrix; empty without a home folder. A
// relative XDG_CONFIG_HOME is ignored, as the rules say.
std::string configDirectory();
// The pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs. Empty when neither names one, or when it names the
// home folder itself (the way to switch a user directory off).
std::string picturesDirectory();
// The value of a user-dirs.dirs line, e.g. XDG_PICTURES_DIR="$HOME/Pictures", with $HOME
// put in; empty when the text has no valid line for `name`.
std::string userDirFromText(const std::string& text, const std::string& name,
                            const std::string& home);

}  // namespace platform

#!/usr/bin/env bash
# The layers hold: game code never sees SDL (only the SDL backend, its own tests
# (tests/platform/sdl_*) and the benchmarks that measure against SDL's own blitter may
# include it), and it asks the operating system for nothing past platform/: no system
# header and no system call outside it, but for the short list below.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

hits=$(grep -rnE '#\s*include\s*[<"]SDL' --include='*.cpp' --include='*.h' \
    app base config gfx input audio match menus net online hub platform tests fuzz | grep -v -e '^platform/sdl/' -e '^tests/platform/sdl_[a-z_]*_test\.cpp:' || true)
if [ -n "$hits" ]; then
    echo "SDL included outside platform/sdl/:" >&2
    echo "$hits" >&2
    status=1
fi

game_dirs=(app base config gfx input audio match menus net online)
# The files of game code that may speak to the system themselves, and why:
allowed=(
    # The end signals (SIGTERM, SIGINT, SIGHUP) are the game's own rule of how to end (the
    # first at the next turn of the loop, a second at once), shared by every backend; the
    # handler may only write to a pipe, so it is written against the system directly.
    app/signal_watch.cpp
    # The browser's program entry: Emscripten runs its loop and gives it its clock.
    app/main_web.cpp
)
system_headers='unistd|fcntl|dirent|pwd|grp|signal|csignal|poll|dlfcn|pthread|termios|spawn|syslog|sys/[a-z_/]+|linux/[a-z_/]+|asm/[a-z_/]+|emscripten[a-z_/.]*'
# System calls by name; a few names that are also ordinary members (open, close, read,
# write, remove, rename, signal, raise, system, time) count only when called as the
# system's (::name, std::name, time(nullptr)).
system_calls='clock_gettime|clock_getres|gettimeofday|localtime|localtime_r|gmtime|gmtime_r|mktime|timegm|readlink|readlinkat|realpath|stat|lstat|fstat|fstatat|statx|access|faccessat|opendir|fdopendir|readdir|closedir|scandir|unlink|unlinkat|mkdir|mkdirat|rmdir|chdir|getcwd|chmod|fchmod|chown|fsync|fdatasync|truncate|ftruncate|flock|lockf|getenv|secure_getenv|setenv|unsetenv|putenv|fork|vfork|execl|execlp|execle|execv|execvp|execve|waitpid|pipe|pipe2|dup|dup2|fcntl|ioctl|mmap|munmap|sysconf|getpid|getuid|geteuid|getpwuid|getpwuid_r|getpwnam|kill|sigaction|sigprocmask|alarm|usleep|nanosleep|popen|pclose|fopen|freopen|fdopen|tmpfile|mkstemp|mkostemp|dlopen|dlsym|socket|connect|poll|epoll_wait|openat|creat|pread|pwrite|lseek'
member_names='open|close|read|write|remove|rename|signal|raise|system|sleep|clock'
filter_allowed() {
    local line file
    while IFS= read -r line; do
        file=${line%%:*}
        for a in "${allowed[@]}"; do [ "$file" = "$a" ] && continue 2; done
        printf '%s\n' "$line"
    done
}
# Code only: a line's // comment is not looked at.
code_lines() {
    grep -rnE "$1" --include='*.cpp' --include='*.h' "${game_dirs[@]}" |
        while IFS= read -r line; do
            local code=${line#*:*:}
            code=${code%%//*}
            if grep -qE "$1" <<<"$code"; then printf '%s\n' "$line"; fi
        done || true
}
hits=$(
    {
        code_lines "#\s*include\s*<($system_headers)(\.h)?>"
        code_lines "(^|[^A-Za-z0-9_.>:])(::|std::)?($system_calls)\s*\("
        code_lines "((^|[^A-Za-z0-9_:])::|std::)($member_names)\s*\("
        code_lines "(^|[^A-Za-z0-9_.>])(::|std::)?time\s*\(\s*(nullptr|NULL|0|&)"
    } | sort -u | filter_allowed
)
if [ -n "$hits" ]; then
    echo "the operating system called outside platform/ (put it behind platform/, e.g. platform/os.h):" >&2
    echo "$hits" >&2
    status=1
fi

# The folders' arrows run one way, as CMakeLists.txt declares them: a game folder includes
# only its own headers and those of the modules it links (directly or through them), the
# resources' names and the layer's own headers (platform/*.h). The program entries
# (app/main_*.cpp) belong to the executables, which link everything.
declare -A links
while IFS= read -r line; do
    target=${line%% *}
    links[$target]=${line#* }
done < <(sed -nE 's/^target_link_libraries\(([a-z_]+) PUBLIC ([^)]*)\).*/\1 \2/p' CMakeLists.txt)
reach() {  # every module a module sees, itself included
    local seen=" $1 " todo=("$1") m d
    while [ ${#todo[@]} -gt 0 ]; do
        m=${todo[0]}
        todo=("${todo[@]:1}")
        for d in ${links[$m]:-}; do
            case "$seen" in *" $d "*) ;; *) seen+="$d "; todo+=("$d") ;; esac
        done
    done
    printf '%s\n' "$seen"
}
layer_hits=""
for dir in app base config gfx input audio match menus scene net online; do
    [ -d "$dir" ] || continue
    seen=$(reach "$dir")
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file=${hit%%:*}
        case "$file" in app/main_*.cpp) continue ;; esac
        included=$(sed -nE 's/.*#\s*include\s*"([a-z_]+)\/.*/\1/p' <<<"${hit#*:*:}")
        case "$included" in
            assets) continue ;;
            platform)
                if ! [[ "${hit#*:*:}" =~ \"platform/[a-z_]+\.h\" ]]; then
                    layer_hits+="$hit (a backend's header: only the executables see those)"$'\n'
                    continue
                fi
                ;;
        esac
        case "$seen" in *" $included "*) continue ;; esac
        layer_hits+="$hit (CMake does not let $dir see $included)"$'\n'
    done < <(grep -nE '#\s*include\s*"[a-z_]+/' "$dir"/*.cpp "$dir"/*.h 2>/dev/null || true)
done
if [ -n "$layer_hits" ]; then
    echo "an include between the game's folders that CMakeLists.txt does not declare:" >&2
    printf '%s' "$layer_hits" >&2
    status=1
fi

if [ "$status" = 0 ]; then
    echo "layers: game code includes no SDL, calls no system function past platform/, and its folders include only what CMake lets them"
fi
exit "$status"

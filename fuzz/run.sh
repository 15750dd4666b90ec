#!/usr/bin/env bash
# Runs one fuzz target with the options it is always fuzzed with, in CI and by hand:
#   fuzz/run.sh BUILD/fuzz/TARGET CORPUS SECONDS [more libFuzzer options]
# CORPUS grows as the fuzzer finds new inputs: give it a copy of the target's seeds
# (fuzz/seed_corpora.sh), not the seed folder itself.
#
# Each target's longest input is set to what its reader needs to be tested whole, with room
# to spare; without it libFuzzer lets inputs grow to 4096 bytes, and every byte past what
# the reader can use costs each run time in the sanitizers and finds nothing new.
set -euo pipefail
fuzzer=${1:?usage: fuzz/run.sh FUZZER CORPUS SECONDS [OPTIONS]}
corpus=${2:?usage: fuzz/run.sh FUZZER CORPUS SECONDS [OPTIONS]}
seconds=${3:?usage: fuzz/run.sh FUZZER CORPUS SECONDS [OPTIONS]}
shift 3
options=(-max_total_time="$seconds" -rss_limit_mb=4096)
case "$(basename "$fuzzer")" in
    # The MIDI reader walks every byte: a tune's first 512 hold its header and first events.
    midi_length_fuzz) options+=(-max_len=512) ;;
    # A settings file holds 16 settings, 325 bytes without its comments: 512 hold all of them
    # with room for the few lines each of the reader's cases takes (a repeated name, keys
    # shared between lists, odd lines); its lines are read one by one, so a longer file
    # brings no new case, only longer runs. That the reader stays linear in a long file is
    # bench/settings_read_bench.cpp's to show. Its dictionary stands in for the comparison
    # hints its reader's build leaves out.
    settings_file_fuzz) options+=(-max_len=512 "-dict=$(dirname "$0")/settings_file.dict") ;;
    # A whole table of 11 rows with another key and a dword is about 500 bytes in the
    # game's form and twice that in the editor's UTF-16. Its dictionary stands in for the
    # comparison hints its reader's build leaves out.
    registry_file_fuzz) options+=(-max_len=1024 "-dict=$(dirname "$0")/registry_file.dict") ;;
    # The row count, then the first 12 lines (the most rows, 11, and one too many): a line
    # of a name longer than the 256 bytes the scramble takes still fits beside short ones.
    high_score_lines_fuzz) options+=(-max_len=1024) ;;
esac
exec "$fuzzer" "${options[@]}" "$@" "$corpus"

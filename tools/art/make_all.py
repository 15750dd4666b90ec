"""Regenerate every asset of the game: bitmaps, sounds, tunes, the icon, the
resource script and the contact sheet. Seeds are fixed, so running it twice
gives the same bytes."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib as A  # noqa: E402
import contact_sheet  # noqa: E402
import gen_characters  # noqa: E402
import gen_icon  # noqa: E402
import gen_items  # noqa: E402
import gen_music  # noqa: E402
import gen_paint  # noqa: E402
import gen_painters  # noqa: E402
import gen_screens  # noqa: E402
import gen_sounds  # noqa: E402
import gen_text  # noqa: E402
import gen_ui  # noqa: E402
import make_palette_bitmap  # noqa: E402
import palette  # noqa: E402


def main():
    palette.check()
    steps = [make_palette_bitmap, gen_paint, gen_painters, gen_text, gen_ui, gen_items,
             gen_screens, gen_characters, gen_sounds, gen_music, gen_icon]
    for mod in steps:
        print("making", mod.__name__, flush=True)
        mod.make()
    A.write_rc()
    # the colour-blind palette reaches the game as a C++ table beside the display code
    gen = os.path.join(os.environ.get("DAUBRIX_GEN_OUT", A.ROOT), "gfx")
    os.makedirs(gen, exist_ok=True)
    with open(os.path.join(gen, "colour_blind_palette.h"), "w") as f:
        f.write(palette.colour_blind_header())
    if os.environ.get("DAUBRIX_NO_SHEET") != "1":
        contact_sheet.make()
    print("done")


if __name__ == "__main__":
    main()

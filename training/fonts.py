"""The faces that digits are taken from; packages.txt names their Debian packages."""

import functools
from pathlib import Path

from PIL import ImageFont

FONT_FOLDER = Path("/usr/share/fonts")

HANDWRITING = """
    BecauseWeBuild-Regular.otf BecauseWeConnect-Regular.otf BecauseWeCreate-Regular.otf BecauseWeLearn-Regular.otf
    BecauseWeMentor-Regular.otf BecauseWeOrganize-Regular.otf Breip.ttf ComicNeue-Light.otf ComicNeue-Italic.otf
    DancingScript-Regular.otf Delphine.ttf SteveHand.ttf dkg.ttf Ecolier-court.ttf Humor-Sans.ttf kiloji.ttf
    KleeOne-Regular.ttf Kristi.ttf Rufscript010.ttf setofont.ttf TomsonTalks.ttf YOzBSF.ttf YuseiMagic-Regular.ttf
    gkai00mp.ttf
""".split()

PRINT = """
    DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DejaVuSerif.ttf DejaVuSerif-Bold.ttf
    LiberationSans-Regular.ttf LiberationSans-Bold.ttf LiberationSansNarrow-Regular.ttf LiberationMono-Regular.ttf
    LiberationMono-Bold.ttf LiberationSerif-Regular.ttf LiberationSerif-Bold.ttf FreeMono.ttf FreeMonoBold.ttf
    FreeSans.ttf FreeSansBold.ttf FreeSerif.ttf C059-Roman.otf C059-Bold.otf P052-Roman.otf P052-Bold.otf
    URWBookman-Light.otf URWBookman-Demi.otf URWGothic-Book.otf URWGothic-Demi.otf NotoSansCJK-Regular.ttc
    NotoSansCJK-Bold.ttc NotoSerifCJK-Regular.ttc NotoSerifCJK-Bold.ttc gbsn00lp.ttf gkai00mp.ttf wqy-zenhei.ttc
    ipam.ttf ipag.ttf OpenSans-Regular.ttf OpenSans-Bold.ttf Lato-Regular.ttf Lato-Bold.ttf Inconsolata.otf OCRB.otf
    LinLibertine_R.otf LinBiolinum_R.otf cmunrm.ttf cmunss.ttf cmuntt.ttf ComicNeue-Bold.otf
""".split()

# Whole families that training never sees.
PRINT_HELD_OUT = """
    Carlito-Regular.ttf Carlito-Bold.ttf Caladea-Regular.ttf Caladea-Bold.ttf CharisSIL-Regular.ttf CharisSIL-Bold.ttf
    Roboto-Regular.ttf Roboto-Bold.ttf PTS55F.ttf PTF55F.ttf PTM55F.ttf Cantarell-Regular.otf
""".split()


@functools.cache
def load(name, size):
    paths = sorted(FONT_FOLDER.rglob(name))
    if not paths:
        raise SystemExit(f"{name} is not installed: install the packages of training/packages.txt")
    return ImageFont.truetype(str(paths[0]), size)

"""What the tools that read the program's sources share."""
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
COMMENT_LINE = re.compile(r"^\s*//.*", re.M)


def folder_uses():
    """The folders of src/ from top to bottom, each with the names that it declares to use."""
    declared = re.findall(r"^cvn_folder\((\w+)([^)]*)\)", (ROOT / "src/CMakeLists.txt").read_text(), re.M)
    return {name: uses.split()[1:] for name, uses in declared}


def sources(folder):
    """Yields (path, code) for each source of a folder, with its comment lines blanked."""
    for path in sorted((ROOT / "src" / folder).rglob("*")):
        if path.suffix in {".h", ".cpp"}:
            yield path.relative_to(ROOT), COMMENT_LINE.sub("", path.read_text())

"""What the page and the host agree on, from the one file both read
(page/src/shell/hostFacts.json; the host's unit test holds it to its constants)."""

import json
import os

_FILE = os.path.join(os.path.dirname(__file__), "..", "..", "page", "src", "shell", "hostFacts.json")

with open(_FILE, encoding="utf-8") as _file:
    FACTS = json.load(_file)

# The lens at zoom 1, logical pixels.
LENS = (FACTS["lensBaseSize"]["width"], FACTS["lensBaseSize"]["height"])
# The lens window's size before the page sizes it, logical pixels.
WINDOW_INITIAL = (FACTS["windowInitialSize"]["width"], FACTS["windowInitialSize"]["height"])
TOGGLE_SHORTCUT = FACTS["toggleShortcut"]
WEBKIT = FACTS["webkit"]
WEBVIEW2 = FACTS["webview2"]

#!/usr/bin/env python3
"""Writes the tag icon catalogue from the icon package: one line per published icon, in the
package's order: the name with "_" for "-", the glyph's code point in hex, and the search words
(the package's English tags, with German words added to the icons users pick most).

usage: lucide_catalogue.py <codepoints.json> <tags.json> <output.tsv>
"""
import json
import sys

GERMAN = {
    "activity": "aktivität puls", "alarm-clock": "wecker alarm", "archive": "archiv",
    "bell": "glocke erinnerung", "book": "buch lesen", "bookmark": "lesezeichen",
    "briefcase": "aktentasche arbeit job", "calendar": "kalender termin", "camera": "kamera foto",
    "car": "auto fahren", "chart-bar": "diagramm statistik", "check": "haken erledigt",
    "clock": "uhr zeit", "cloud": "wolke", "code": "programmieren", "coffee": "kaffee pause",
    "dollar-sign": "geld dollar", "dumbbell": "hantel sport training", "euro": "geld euro",
    "file": "datei dokument", "flag": "fahne flagge", "folder": "ordner", "gift": "geschenk",
    "globe": "welt globus reise", "graduation-cap": "abschluss studium schule",
    "hash": "raute nummer", "heart": "herz liebe gesundheit", "house": "haus zuhause",
    "leaf": "blatt natur garten", "lightbulb": "glühbirne idee", "lock": "schloss sicherheit",
    "mail": "post e-mail brief", "map": "karte", "message-circle": "nachricht chat",
    "music": "musik", "palette": "farbpalette kunst malen", "phone": "telefon anruf",
    "plane": "flugzeug reise urlaub", "rocket": "rakete start", "shopping-cart": "einkaufswagen einkaufen",
    "sparkles": "funkeln glitzer", "star": "stern favorit", "tag": "etikett schlagwort",
    "target": "ziel zielscheibe", "trophy": "pokal erfolg", "user": "person benutzer",
    "users": "personen team gruppe", "wallet": "geldbörse finanzen", "wrench": "schraubenschlüssel werkzeug reparatur",
    "zap": "blitz energie schnell",
}


def main():
    codepoints_path, tags_path, out_path = sys.argv[1:4]
    with open(codepoints_path, encoding="utf-8") as f:
        codepoints = json.load(f)
    with open(tags_path, encoding="utf-8") as f:
        tags = json.load(f)
    # The font has a few icons without search words (music, among the common icons the picker
    # shows first). Those the app offers get an entry of their own, with their name and German
    # words, so that the picker's count and the catalogue agree. The package lists its icons by
    # name, and they keep that order.
    words_of = dict(tags)
    for name in GERMAN:
        if name in codepoints and name not in words_of:
            words_of[name] = []
    lines = []
    for name in sorted(words_of):
        words = words_of[name]
        if name not in codepoints:
            continue
        search = " ".join([name.replace("-", " ")] + [w for w in words if isinstance(w, str)])
        if name in GERMAN:
            search += " " + GERMAN[name]
        search = " ".join(search.split())
        lines.append(f"{name.replace('-', '_')}\t{codepoints[name]:x}\t{search}\n")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("".join(lines))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks, from the fake client's recorded requests (JSON lines on stdin), that
the automatic import wrote the example build of Ahri into the client: the old
page of the program deleted, the rune page, the summoner spells with Flash kept
on the player's key, and the item set beside the player's own set."""
import json
import re
import sys

requests = [json.loads(line) for line in sys.stdin if line.strip()]
calls = [(r["method"], r["path"]) for r in requests]
failures = []


def body_of(method, path):
    for r in requests:
        if (r["method"], r["path"]) == (method, path):
            return json.loads(r["body"])
    failures.append(f"no {method} {path}")
    return None


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: got {json.dumps(got, ensure_ascii=False)}, "
                        f"want {json.dumps(want, ensure_ascii=False)}")


expect("deleted pages", [p for m, p in calls if m == "DELETE"], ["/lol-perks/v1/pages/7"])
expect("rune page", body_of("POST", "/lol-perks/v1/pages"), {
    "current": True, "name": "Corvane Ahri", "primaryStyleId": 8100, "subStyleId": 8200,
    "selectedPerkIds": [8112, 8143, 8140, 8106, 8226, 8210, 5008, 5008, 5001]})
expect("spells", body_of("PATCH", "/lol-champ-select/v1/session/my-selection"),
       {"spell1Id": 14, "spell2Id": 4})

sets = body_of("PUT", "/lol-item-sets/v1/item-sets/42/sets")
if sets is not None:
    expect("kept keys", {k: sets.get(k) for k in ("accountId", "timestamp")},
           {"accountId": 1, "timestamp": 5})
    item_sets = sets.get("itemSets", [])
    expect("item set titles", [s.get("title") for s in item_sets], ["Mon set", "Corvane Ahri"])
    new = item_sets[-1] if item_sets else {}
    expect("associated champions", new.get("associatedChampions"), [103])
    expect("blocks", [(b["type"], [(e["id"], e["count"]) for e in b["items"]])
                      for b in new.get("blocks", [])], [
        ("Départ", [("1056", 1), ("2003", 2)]),
        ("Cœur du build", [("4646", 1), ("3020", 1), ("4645", 1), ("3089", 1)]),
        ("Situationnel", [("3157", 1), ("3135", 1), ("3102", 1)])])
    if not re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}",
                        new.get("uid", "")):
        failures.append(f"uid is no version-4 UUID: {new.get('uid')}")

imports = sum(1 for c in calls if c == ("POST", "/lol-perks/v1/pages"))
expect("rune pages posted", imports, 1)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

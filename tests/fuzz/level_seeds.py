#!/usr/bin/env python3
"""Seeds and dictionary of the level fuzz target, made from the shipped data.

  tests/fuzz/level_seeds.py DICT SEED_DIR

DICT gets every key of the level, scene and prefab files, the component type names, body kinds,
layers and tags, the prefab names and the override keys ("Child:Type"), each as a JSON string,
and numbers at the edges of float, int and the physics limits. SEED_DIR gets one input per
shipped level and per scene named below: {"scene": <file>, "prefabs": {...}} with as many of the
prefabs it uses (and they use) as fit the input size cap, plus a few small inputs that reach the
prefab faults: a cycle, an override of the wrong type, a missing prefab, deep nesting. Run the
fuzz runner's merge over SEED_DIR to keep only the inputs that add coverage.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "data"
MAX_BYTES = 60_000  # under the target's -max_len, leaving room to grow
SCENES = ["Mechanisms", "Sandbox", "Demo"]
# Numbers at the edges of what a float, an int and the physics limits hold.
NUMBERS = ["0", "-0", "-1", "1e-30", "1e30", "-1e30", "3.5e38", "1e308", "2147483648",
           "-2147483649", "4294967296", "9223372036854775808", "1e6", "10001", "1001"]


def load(path):
    return json.loads(path.read_text(encoding="utf-8"))


def walk(value, keys, types, prefabs):
    if isinstance(value, dict):
        for k, v in value.items():
            keys.add(k)
            if k in ("type", "kind", "layer", "tag") and isinstance(v, str):
                types.add(v)
            if k == "prefab" and isinstance(v, str):
                prefabs.add(v)
            walk(v, keys, types, prefabs)
    elif isinstance(value, list):
        for v in value:
            walk(v, keys, types, prefabs)


def used_prefabs(doc, library):
    """Prefab names a document uses, nearest first, prefabs within prefabs included."""
    order, seen, todo = [], set(), [doc]
    while todo:
        names = set()
        walk(todo.pop(0), set(), set(), names)
        for n in sorted(names - seen):
            seen.add(n)
            if n in library:
                order.append(n)
                todo.append(library[n])
    return order


def compact(doc):
    return json.dumps(doc, separators=(",", ":"), ensure_ascii=False)


def seed(scene, library):
    prefabs = {}
    for name in used_prefabs(scene, library):
        trial = dict(prefabs, **{name: library[name]})
        if len(compact({"scene": scene, "prefabs": trial}).encode()) <= MAX_BYTES:
            prefabs = trial
    return compact({"scene": scene, "prefabs": prefabs})


def fault_seeds():
    def level(*objects):
        return {"objects": list(objects)}

    box = {"type": "BoxCollider", "size": [1, 1]}
    return {
        "prefab_cycle": {"scene": level({"prefab": "A"}),
                         "prefabs": {"A": {"name": "A", "children": [{"prefab": "B"}]},
                                     "B": {"name": "B", "children": [{"prefab": "A"}]}}},
        "prefab_self": {"scene": level({"prefab": "A"}),
                        "prefabs": {"A": {"name": "A", "children": [{"prefab": "A"}]}}},
        "override_type": {"scene": level({"prefab": "A",
                                          "overrides": {"BoxCollider": {"size": "wide"},
                                                        "Child:Body": {"mass": [1]}}}),
                          "prefabs": {"A": {"name": "A", "components": [box],
                                            "children": [{"name": "Child"}]}}},
        "prefab_missing": {"scene": level({"prefab": "NoSuchPrefab"}), "prefabs": {}},
        "prefab_text": {"scene": level({"prefab": "A"}), "prefabs": {"A": "{\"name\": \"A\", "}},
        "deep_children": {"scene": level(nest(70)), "prefabs": {}},
        "deep_prefabs": {"scene": level({"prefab": "P0"}),
                         "prefabs": {f"P{i}": {"name": f"P{i}", "children": [{"prefab": f"P{i + 1}"}]}
                                     for i in range(20)}},
    }


def nest(depth):
    obj = {"name": "Leaf"}
    for _ in range(depth):
        obj = {"name": "Node", "children": [obj]}
    return obj


def dict_entry(text):
    quoted = json.dumps(text, ensure_ascii=False)
    out = ""
    for b in quoted.encode():
        c = chr(b)
        out += c if 0x20 <= b < 0x7F and c not in '"\\' else f"\\x{b:02X}"
    return f'"{out}"'


def main():
    dict_path, seed_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    library = {p.stem: load(p) for p in sorted((DATA / "prefabs").glob("*.json"))}
    levels = {p.stem: load(p) for p in sorted((DATA / "levels").glob("*.json"))}
    scenes = {n: load(DATA / "scenes" / f"{n}.json") for n in SCENES}

    keys, types, names = set(), set(), set(library)
    for doc in [*library.values(), *levels.values(), *scenes.values()]:
        walk(doc, keys, types, names)
        for obj in doc.get("objects", []) if isinstance(doc, dict) else []:
            for k in obj.get("overrides", {}) if isinstance(obj, dict) else []:
                keys.add(k)
    words = sorted(keys | types | names | {"scene", "prefabs"})
    dict_path.write_text("# Keys, component types and prefab names of the shipped data, and edge "
                         "numbers; made by level_seeds.py.\n" +
                         "".join(dict_entry(w) + "\n" for w in words) +
                         "".join(f'"{n}"\n' for n in NUMBERS))

    seed_dir.mkdir(parents=True, exist_ok=True)
    for name, doc in [*levels.items(), *scenes.items()]:
        (seed_dir / f"{name}.json").write_text(seed(doc, library), encoding="utf-8")
    for name, doc in fault_seeds().items():
        (seed_dir / f"{name}.json").write_text(compact(doc), encoding="utf-8")


if __name__ == "__main__":
    main()

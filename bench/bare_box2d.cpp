// The yardstick for a headless level run: a program linked against Box2D alone (the JSON reader is
// header-only) that builds the bodies of a level from its file, as the game's prefabs place them,
// and steps the world as many fixed steps as the game would in the same seconds.
//   bare_box2d LEVEL_FILE PREFAB_DIR [SECONDS]
// Prints the step count and the bodies made; exits 1 on a file it cannot read.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

constexpr float kFixedStep = 0.02f;  // the game's fixed step
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr int kMaxPrefabDepth = 8;

// Position and scale are in world units once composed; the angle is in radians, while level files
// give degrees. The defaults form the identity pose, which is what a top-level object starts from.
struct Pose {
    float x = 0, y = 0, angle = 0, sx = 1, sy = 1;

    // Composes a child's local pose onto this one: scale first, then rotate, then translate. With
    // a parent at (1, 2), turned 90 degrees and scaled by 2, a child at (3, 0) becomes (6, 0),
    // turns to (0, 6) and lands at (1, 8). Angles add and scales multiply per axis, so shear is
    // not represented. Missing keys leave the identity values.
    Pose Then(const json& node) const {
        Pose local;
        if (auto p = node.find("position"); p != node.end() && p->is_array() && p->size() >= 2) {
            local.x = (*p)[0].get<float>();
            local.y = (*p)[1].get<float>();
        }
        if (auto r = node.find("rotation"); r != node.end() && r->is_number())
            local.angle = r->get<float>() * kDegToRad;
        if (auto s = node.find("scale"); s != node.end()) {
            if (s->is_number()) local.sx = local.sy = s->get<float>();
            if (s->is_array() && s->size() >= 2) {
                local.sx = (*s)[0].get<float>();
                local.sy = (*s)[1].get<float>();
            }
        }
        const float c = std::cos(angle), n = std::sin(angle);
        const float lx = local.x * sx, ly = local.y * sy;
        return {x + c * lx - n * ly, y + n * lx + c * ly, angle + local.angle, sx * local.sx,
                sy * local.sy};
    }
};

json ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    return json::parse(in);
}

// An instance's own keys win over its prefab's; its overrides merge into the prefab's
// components of the same type.
json Expand(const json& node, const std::string& prefabDir, int depth = 0) {
    // Anything that is not an object becomes an empty one, so later key lookups on the result stay
    // valid.
    if (!node.is_object()) return json::object();
    json out = node;
    if (auto p = node.find("prefab"); p != node.end() && p->is_string()) {
        // Bounds a prefab that contains itself, directly or through children. Depth starts at 0,
        // so a chain of nine prefab files loads and a tenth throws.
        if (depth > kMaxPrefabDepth) throw std::runtime_error("prefabs nest too deep");
        out = Expand(ReadFile(prefabDir + "/" + p->get<std::string>() + ".json"), prefabDir,
                     depth + 1);
        for (auto& [key, value] : node.items())
            if (key != "prefab" && key != "overrides" && key != "components" && key != "children")
                out[key] = value;
        // Both lists must be arrays before the loops and push_back calls below; indexing a missing
        // key creates a null, which is replaced here.
        for (const char* list : {"components", "children"})
            if (!out[list].is_array()) out[list] = json::array();
        // The merge is shallow: an override of {"Body": {"mass": 2}} changes the mass and keeps
        // the other keys, but a nested value is replaced whole. It runs before the instance's own
        // components are appended, so those are not affected.
        if (auto ov = node.find("overrides"); ov != node.end() && ov->is_object())
            for (auto& c : out["components"])
                if (auto o = ov->find(c.value("type", "")); o != ov->end()) c.update(*o);
        for (const char* list : {"components", "children"})
            if (auto extra = node.find(list); extra != node.end() && extra->is_array())
                for (auto& e : *extra) out[list].push_back(e);
    }
    // Children pass the current depth on, so nesting through them counts too. Children that came
    // from a prefab are already expanded and no longer name one, so this second pass loads nothing
    // for them.
    if (auto kids = out.find("children"); kids != out.end() && kids->is_array())
        for (auto& k : *kids) k = Expand(k, prefabDir, depth);
    return out;
}

b2Vec2 Vec(const json& c, const char* key, b2Vec2 fallback) {
    auto v = c.find(key);
    if (v == c.end() || !v->is_array() || v->size() < 2) return fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

// The colliders of one object, on `body` placed at `pose`.
void AddShapes(b2Body* body, const json& obj, const Pose& pose) {
    for (auto& c : obj.value("components", json::array())) {
        const std::string type = c.value("type", "");
        b2FixtureDef fd;
        fd.friction = c.value("friction", 0.4f);
        fd.restitution = c.value("bounciness", 0.f);
        fd.density = c.value("density", 1.f);
        fd.isSensor = c.value("isTrigger", false);
        const b2Vec2 off = Vec(c, "offset", {0, 0});
        const b2Vec2 at{off.x * pose.sx, off.y * pose.sy};
        // Both shapes live outside the branches because fd.shape points at one of them until
        // CreateFixture clones it.
        b2PolygonShape poly;
        b2CircleShape circle;
        if (type == "BoxCollider") {
            const b2Vec2 size = Vec(c, "size", {1, 1});
            // SetAsBox takes half extents, and fabs keeps them positive under a mirroring scale:
            // width 2 at scale -3 gives 3.
            poly.SetAsBox(std::fabs(size.x * pose.sx) / 2, std::fabs(size.y * pose.sy) / 2, at,
                          c.value("angle", 0.f) * kDegToRad);
            fd.shape = &poly;
        } else if (type == "CircleCollider") {
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2,
            // -3) gives 1.5.
            circle.m_radius =
                c.value("radius", 0.5f) * std::fmax(std::fabs(pose.sx), std::fabs(pose.sy));
            circle.m_p = at;
            fd.shape = &circle;
        } else if (type == "PolygonCollider") {
            b2Vec2 pts[b2_maxPolygonVertices];
            int n = 0;
            for (auto& p : c.value("points", json::array()))
                if (n < b2_maxPolygonVertices && p.is_array() && p.size() >= 2)
                    pts[n++] = {p[0].get<float>() * pose.sx + at.x,
                                p[1].get<float>() * pose.sy + at.y};
            // Box2D needs at least three vertices for a polygon; with fewer, the component adds no
            // fixture.
            if (n < 3) continue;
            poly.Set(pts, n);
            fd.shape = &poly;
        } else {
            continue;
        }
        body->CreateFixture(&fd);
    }
}

// Returns the first Body component, or null. The pointer refers into obj, so it is valid only
// while obj lives unchanged.
const json* BodyOf(const json& obj) {
    auto list = obj.find("components");
    if (list == obj.end() || !list->is_array()) return nullptr;
    for (auto& c : *list)
        if (c.is_object() && c.value("type", "") == "Body") return &c;
    return nullptr;
}

bool HasCollider(const json& obj) {
    for (auto& c : obj.value("components", json::array()))
        if (c.value("type", "").ends_with("Collider")) return true;
    return false;
}

// Returns the number of bodies made for this object and its descendants. Each child gets a body of
// its own, placed by the composed pose; its colliders do not join the parent's body.
int Build(b2World& world, const json& obj, const Pose& parent) {
    // An inactive object takes its whole subtree with it.
    if (!obj.value("active", true)) return 0;
    const Pose pose = parent.Then(obj);
    int made = 0;
    if (const json* b = BodyOf(obj)) {
        b2BodyDef bd;
        const std::string kind = b->value("kind", "Dynamic");
        bd.type = kind == "Static"      ? b2_staticBody
                  : kind == "Kinematic" ? b2_kinematicBody
                                        : b2_dynamicBody;
        bd.position = {pose.x, pose.y};
        bd.angle = pose.angle;
        bd.gravityScale = b->value("gravityScale", 1.f);
        bd.linearDamping = b->value("linearDamping", 0.f);
        bd.angularDamping = b->value("angularDamping", 0.f);
        bd.fixedRotation = b->value("fixedRotation", false);
        bd.bullet = b->value("bullet", false);
        b2Body* body = world.CreateBody(&bd);
        AddShapes(body, obj, pose);
        // Must follow AddShapes, since the fixtures' density and area supply the starting mass.
        // Static and kinematic bodies have zero mass and are skipped.
        if (const float mass = b->value("mass", 0.f); mass > 0 && body->GetMass() > 0) {
            b2MassData md;
            body->GetMassData(&md);
            // Inertia scales with the mass, keeping the distribution: going from mass 1 to 4
            // multiplies it by 4. It has to be done before md.mass is overwritten.
            md.I *= mass / md.mass;
            md.mass = mass;
            body->SetMassData(&md);
        }
        ++made;
    } else if (HasCollider(obj)) {
        // A collider with no body of its own stands still where its object is.
        b2BodyDef bd;
        // The type stays at b2BodyDef's default, which is static.
        bd.position = {pose.x, pose.y};
        bd.angle = pose.angle;
        AddShapes(world.CreateBody(&bd), obj, pose);
        ++made;
    }
    for (auto& k : obj.value("children", json::array())) made += Build(world, k, pose);
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_box2d LEVEL_FILE PREFAB_DIR [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 1.0;
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(seconds >= 0 && seconds <= 3600)) {
        std::fprintf(stderr, "bare_box2d: seconds must be 0 to 3600\n");
        return 2;
    }
    // Unreadable files, malformed JSON, values of the wrong type and overly deep prefabs all
    // arrive here as exceptions and exit with 1; bad arguments exit with 2.
    try {
        const json level = ReadFile(argv[1]);
        b2World world(b2Vec2(0.f, -9.81f));
        int bodies = 0;
        for (auto& o : level.value("objects", json::array()))
            bodies += Build(world, Expand(o, argv[2]), Pose{});
        // Rounded because 0.02 is not exact in binary: 1 second gives 50 steps, 3600 give 180000.
        const long steps = std::lround(seconds / kFixedStep);
        for (long i = 0; i < steps; ++i) world.Step(kFixedStep, 8, 3);
        std::printf("%ld steps, %d bodies\n", steps, bodies);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare_box2d: %s\n", e.what());
        return 1;
    }
    return 0;
}

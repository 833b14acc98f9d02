// The actions of the set-expression rules of the grammar (fractal.g): they turn a set expression,
// while it is read, into set nodes and edges of the engine. Every map factor becomes an edge into
// a fresh node, every set name an edge into that set's node, and a product chains its factors
// through the fresh nodes.
#include "script/FractalParser.hpp"

#include <antlr/NoViableAltException.hpp>

void FractalParser::noViableAlt() {
    throw ANTLR_USE_NAMESPACE(antlr) NoViableAltException(LT(1), getFilename());
}

Digraph& FractalParser::graph() {
    auto* g = dynamic_cast<Digraph*>(engine);
    if (!g)
        throw Var::varException("the engine holds no graph of sets");
    return *g;
}

// New edges go in front of a node's list, so a node's first edge is always the one added last.
Digraph::Subset* FractalParser::linkSet(SetNode* from, SetNode* to, std::int32_t map) {
    Digraph::Subset* edge = graph().NewSubset(to, from->edges);
    edge->map = map;
    from->edges = edge;
    return edge;
}

// Only ever called on an open chain, which ends in a fresh node without edges, so the walk ends.
SetNode* FractalParser::chainEnd(SetNode* node) {
    while (node && node->edges)
        node = node->edges->target;
    return node;
}

Digraph::Subset* FractalParser::addBuildEdge(SetNode*& node) {
    Digraph& g = graph();
    node = g.NewSet();
    Digraph::Subset* edge = linkSet(g.rootSet, node, 0);
    edge->material = &g.materials.front();
    return edge;
}

SetNode* FractalParser::openParenthesis(SetNode* x) {
    SetNode* group = graph().NewSet();
    linkSet(x, group, 0);
    return group;
}

void FractalParser::requireAfterParenthesis() {
    switch (LA(1)) {
    case LPAREN:
    case RPAREN:
    case SEMI:
    case LCURLY:
    case ASSIGN:
    case PLUS_ASSIGN:
    case PLUS:
    case STAR:
    case BOR:
    case INTEGER:
    case DOUBLE:
    case IDENT:
        return;
    default:
        if (mapTypeOf(LA(1)) == MapType::Identity && LA(1) != LITERAL_id)
            noViableAlt();
    }
}

// A name is a real variable (a uniform scaling by its value) or a set, bound to a fresh node on
// its first mention. Skipped text looks nothing up and lets any factor follow, so that it takes
// whatever its execution could take.
bool FractalParser::nameFactor(SetNode* x, SetNode**& slot, const std::string& name,
                               const ANTLR_USE_NAMESPACE(antlr) RefToken& at) {
    if (!executing())
        return true;
    const auto variable = variables.find(name);
    if (variable != variables.end()) {
        if (!x)
            semanticError("real-valued variable '" + name + "' used as lvalue in set expresion", at);
        const double v = variable->second.GetReal();
        MapRecord scaling;
        if (v != 1) {
            scaling.type = MapType::Scale;
            scaling.p[0] = scaling.p[1] = scaling.p[2] = v;
        }
        mapFactor(x, graph().InternMap(scaling));
        slot = nullptr;
        return true;
    }
    SetNode*& bound = namedSets[name];
    if (!bound)
        bound = graph().NewSet();
    slot = &bound;
    if (x)
        linkSet(x, bound, 0);
    return false;
}

void FractalParser::mapFactor(SetNode* x, std::int32_t map) {
    linkSet(x, graph().NewSet(), map);
}

// The left side of "=" or "+=" must be a plain set name. Returns the node that receives the right
// side: the set itself for "=", a new node that joins the old set and the right side for "+=".
SetNode* FractalParser::assignSet(SetNode* x, SetNode** slot, int op,
                                  const ANTLR_USE_NAMESPACE(antlr) RefToken& left, SetNode*& joined) {
    if (!slot)
        semanticError("not an l-value in assigment ", left);
    SetNode* set = *slot;
    if (op == ASSIGN) {
        if (set->edges)
            semanticError("set redefinition!", left);
        if (x)
            linkSet(x, set, 0);
        return set;
    }
    if (!set->edges)
        semanticError("using += with undefined set!", left);
    joined = graph().NewSet();
    linkSet(joined, set, 0);
    if (x)
        linkSet(x, joined, 0);
    return joined;
}

void FractalParser::setEdgeWeight(SetNode* x, double w) {
    if (x->edges)
        x->edges->weight = w;
}

void FractalParser::setEdgeGroup(SetNode* x, std::int32_t group) {
    if (x->edges)
        x->edges->group = group;
}

void FractalParser::clearSets() {
    Digraph& g = graph();
    g.ClearSets();
    g.maps.clear();
    namedSets.clear();
}

// A material of its own for a build's edge, starting from the attribute defaults (which differ
// from the engine's default material in the diffuse colour).
MaterialRecord* FractalParser::newMaterial(Digraph::Subset* edge) {
    MaterialRecord& m = engine->materials.emplace_back();
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 1.0;
    edge->material = &m;
    return &m;
}

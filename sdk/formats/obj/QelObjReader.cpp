// The OBJ reader: file handling and the parse of statements into group, face and surface records.
// The material libraries are in QelObjReaderMaterials.cpp, the scene building in
// QelObjReaderScene.cpp.
#include "sdk/formats/obj/QelObjReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/obj/QelObjRecords.h"
#include "sdk/formats/obj/QelObjText.h"
#include "sdk/formats/obj/QelObjTextScanner.h"
#include "sdk/formats/obj/QelObjUnicodeText.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kCorruptFile = "File is corrupted (or invalid)";
constexpr const char* kNotObj = "Not an OBJ file: none of its statements is one an OBJ file holds";
constexpr const char* kEmptySceneNote = "The file holds no faces or surfaces: the scene is empty\n";

bool Is(const char* keyword, const char* name) { return std::strcmp(keyword, name) == 0; }

// Texts a file gives are cut to the keyword length where the format reads words of that size.
std::string_view KeywordWord(std::string_view& rest)
{
    std::string_view word = QelObjText::NextWord(rest);
    return word.substr(0, QelObjTextScanner::kKeywordLength);
}

// Appends a corner's UV or normal index. While every index so far equalled its position, or every
// one was absent (a file without "vt" or "vn", or groups that use none), the array stays empty and
// the flag stands for it: many small groups then make no arrays that say nothing. The first index
// that breaks both makes the array. Runs before the corner's position is appended.
bool Follow(QelArray<int>& indices, bool& arePositions, bool& areAbsent, const QelArray<int>& positions, int index,
            int position)
{
    const int corner = positions.GetCount();
    if (arePositions || areAbsent) {
        if (arePositions && index == position) {
            areAbsent = false;
            return true;
        }
        if (areAbsent && index < 0) {
            arePositions = false;
            return true;
        }
        if (!indices.Resize(corner)) return false;
        if (arePositions && corner) std::memcpy(indices.GetArray(), positions.GetArray(), size_t(corner) * sizeof(int));
        if (areAbsent) std::fill(indices.GetArray(), indices.GetArray() + corner, -1);
        arePositions = false;
        areAbsent = false;
    }
    return indices.Add(index) >= 0;
}

} // namespace

QelReader* QelObjReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelObjReader* reader = QelNew<QelObjReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelObjReader::QelObjReader(QelManager* manager, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status), mFile(QelNew<QelFile>())
{
}

QelObjReader::~QelObjReader()
{
    CloseFile();
    QelDelete(mFile);
    CloseMaterialLibraries();
    FreeGroups();
}

bool QelObjReader::OpenFile(const char* fileName) { return QelObjFileSupport::Open(mFile, fileName, 1, mPath, mStatus); }

bool QelObjReader::CloseFile()
{
    QelObjFileSupport::Close(mFile, mPath);
    return true;
}

bool QelObjReader::IsFileOpen() { return mFile && mFile->IsOpen(); }

bool QelObjReader::GetReadOptions(bool) { return true; }

void QelObjReader::Notify(const QelString& text)
{
    // A file of endless distinct unknown keywords or material names would bury the user (and cost
    // a search of every earlier detail per text): past kMaxNotes texts the rest go unsaid.
    if (!mManager || !mManager->GetUserNotification() || mNotified.GetCount() >= kMaxNotes) return;
    if (mNotified.Insert(text).inserted) QelObjFileSupport::Notify(mManager, text);
}

bool QelObjReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    mReferenceNode = mIOSettings ? mIOSettings->GetBoolProp(kReferenceNodeOption, true) : true;
    mScene = scene;
    mPairs.RemoveAll();
    mPairs.Add(QelObjMaterialPair{nullptr, nullptr});
    mGeometryNodes = 0;
    // The texture pass walks every node of the scene. Nodes this read makes hold their materials
    // already, so a file without textures needs the pass only for nodes that were there before.
    QelNode* root = scene->GetRootNode();
    const bool nodesBefore = scene->GetNodeCount() > 1 || (root && root->GetNodeAttribute());
    bool ok = false;
    {
        // Text saved as UTF-16 is read through a UTF-8 copy; a byte-order mark of UTF-8 is skipped.
        QelObjUnicodeText text;
        QelFile* source = text.Open(*mFile);
        if (source) {
            QelObjTextScanner scanner(*source, true);
            ok = ParseFile(scanner, *scene);
        }
    }
    CloseMaterialLibraries();
    // A file that does not parse builds no group node (surface nodes already made stay).
    const bool foreign = ok && mStatements > 0 && mUnknownStatements == mStatements;
    if (!ok || foreign) {
        FreeGroups();
        mScene = nullptr;
        QelObjFileSupport::SetFailure(mStatus, foreign ? kNotObj : kCorruptFile);
        return false;
    }
    FitTables();
    ok = BuildGroupNodes(*scene);
    FreeGroups();
    if (ok && (mTexturesPresent || nodesBefore)) ConnectTextures(*scene);
    mScene = nullptr;
    if (!ok) {
        QelObjFileSupport::SetFailure(mStatus, kCorruptFile);
        return false;
    }
    // Success with nothing to show must not look like a scene that failed to appear, whatever
    // empty nodes (the file's reference node) were added.
    if (mGeometryNodes == 0) Notify(kEmptySceneNote);
    return true;
}

// ---- Parsing -----------------------------------------------------------------------------------

bool QelObjReader::ParseFile(QelObjTextScanner& scanner, QelScene& scene)
{
    ParseState state;
    state.groupName = "default";
    mStatements = 0;
    mUnknownStatements = 0;
    while (scanner.Next()) {
        ++mStatements;
        if (!ParseStatement(scanner, scene, state)) return false;
    }
    return !scanner.Failed();
}

bool QelObjReader::ParseStatement(QelObjTextScanner& scanner, QelScene& scene, ParseState& state)
{
    const char* keyword = scanner.Keyword();
    // Tools write notes after a statement's data as well as on lines of their own. Numbers and
    // corners stop at a note by themselves; the other statements have theirs cut off first.
    std::string_view rest = scanner.Rest();
    double values[5];

    // The most frequent statements first.
    if (Is(keyword, "v")) {
        // Six numbers are a position and its colour, as sculpting and scanning tools write them:
        // only a lone fourth number is the weight.
        const int n = QelObjText::ScanDoubles(rest, values, 5);
        if (n < 3) return false;
        return mPositions.Add(QelVector4(values[0], values[1], values[2], n == 4 ? values[3] : 1.0)) >= 0;
    }
    if (Is(keyword, "f")) return AddFace(rest, state);
    if (Is(keyword, "vt")) {
        const int n = QelObjText::ScanDoubles(rest, values, 3);
        if (n < 1) return false;
        return mUVs.Add(QelVector2(values[0], n > 1 ? values[1] : 0.0));
    }
    if (Is(keyword, "vn")) {
        if (QelObjText::ScanDoubles(rest, values, 3) < 3) return false;
        mNormalsSeen = true;
        return mNormals.Add(QelVector4(values[0], values[1], values[2], 0.0));
    }
    if (keyword[0] == '#') return true;
    rest = QelObjText::CutComment(rest);
    if (Is(keyword, "g")) {
        QelString name(rest.data(), rest.size());
        name.ReplaceChar(' ', '_');
        name.ReplaceChar('\t', '_');
        state.groupName = name.IsEmpty() ? QelString("default") : std::move(name);
        state.group = nullptr;
        return true;
    }
    if (Is(keyword, "usemtl")) {
        UseMaterial(rest, state);
        return true;
    }
    if (Is(keyword, "s")) {
        std::string_view text = rest;
        int group = 0;
        if (QelObjText::ParseInt(text, group))
            state.smoothingGroup = group;
        else if (QelObjText::NextWord(rest) == "off")
            state.smoothingGroup = 0;
        return true;
    }
    if (Is(keyword, "mtllib")) {
        mMaterialsEnabled = true;
        if (!OpenMaterialLibraries(rest)) {
            Notify("Unable to load material library\n");
            mMaterialsEnabled = false;
        }
        return true;
    }
    if (Is(keyword, "o") || Is(keyword, "mg") || Is(keyword, "bmat") || Is(keyword, "step")) return true;
    if (Is(keyword, "vp")) {
        const int n = QelObjText::ScanDoubles(rest, values, 3);
        if (n < 1) return false;
        return mParameterVertices.Add(QelVector4(values[0], n > 1 ? values[1] : 0.0, n > 2 ? values[2] : 1.0, 0.0)) >=
               0;
    }
    if (Is(keyword, "cstype")) {
        std::string_view type = KeywordWord(rest);
        if (type == "rat") {
            state.rational = true;
            type = KeywordWord(rest);
        }
        constexpr const char* kTypes[] = {"bmatrix", "bezier", "bspline", "cardinal", "taylor"};
        for (int i = 0; i < 5; ++i)
            if (type == kTypes[i]) state.curveType = kQelObjCurveBMatrix + i;
        return true;
    }
    if (Is(keyword, "deg")) {
        int degree = 0;
        if (QelObjText::ParseInt(rest, degree)) {
            state.uDegree = degree;
            if (QelObjText::ParseInt(rest, degree)) state.vDegree = degree;
        }
        return true;
    }
    if (Is(keyword, "curv") || Is(keyword, "curv2")) {
        // Curves are not read: their block is passed over.
        while (scanner.Next())
            if (Is(scanner.Keyword(), "end")) break;
        return true;
    }
    if (Is(keyword, "surf")) return ParseSurface(scanner, scene, state, rest);
    // Statements of the OBJ vocabulary this reader passes over still show an OBJ file.
    static constexpr const char* kPassedOver[] = {"l",    "p",      "parm",   "trim",       "hole",      "scrv",
                                                  "sp",   "end",    "con",    "bevel",      "c_interp",  "d_interp",
                                                  "lod",  "maplib", "usemap", "shadow_obj", "trace_obj", "ctech",
                                                  "stech", "call",  "csh",    "ss",         "fo"};
    bool vocabulary = false;
    for (const char* word : kPassedOver) vocabulary = vocabulary || Is(keyword, word);
    if (!vocabulary) ++mUnknownStatements;
    Notify(QelString("Object not supported : ") + keyword + "\n");
    return true;
}

void QelObjReader::UseMaterial(std::string_view rest, ParseState& state)
{
    const std::string_view word = QelObjText::NextWord(rest);
    if (word.empty()) return;
    // A name used before is found from the file's bytes: only a new one needs a string.
    CachedMaterial* cached = mMaterialCache.Find(word);
    if (cached && cached->material) {
        state.material = cached->material;
        state.texture = cached->texture;
        state.pair = cached->pair;
        return;
    }
    const QelString name(word.data(), word.size());
    QelSurfaceMaterial* material = nullptr;
    QelFileTexture* texture = nullptr;
    // A name no library held is searched again only once more libraries are open; the libraries
    // do not change otherwise, so the outcome would be the same.
    const bool searched = cached && cached->libraryCount == mLibraries.GetCount();
    if (searched || !ReadMaterial(name, material, texture)) {
        Notify(QelString("Unable to read material \"") + name + "\" in .mtl file\n");
        mMaterialsEnabled = false;
    }
    if (texture) {
        mTexturesPresent = true;
        // A black diffuse colour would hide the texture.
        if (QelSurfaceLambert* lambert = QelCast<QelSurfaceLambert>(material)) {
            const QelDouble3 diffuse = lambert->DiffuseColor.Get<QelDouble3>();
            bool black = true;
            for (double component : diffuse.data) black = black && component >= -1e-6 && component <= 1e-6;
            if (black) lambert->DiffuseColor.Set(QelDouble3(1.0, 1.0, 1.0));
        }
    }
    int pair = 0;
    if (material || texture) {
        pair = mPairs.Add(QelObjMaterialPair{material, texture});
        if (pair < 0) pair = 0;
    }
    const CachedMaterial entry{material, texture, mLibraries.GetCount(), pair};
    bool inserted = false;
    if (cached)
        *cached = entry;
    else
        mMaterialCache.Insert(name, entry, inserted);
    state.material = material;
    state.texture = texture;
    state.pair = pair;
}

bool QelObjReader::ParseCorner(std::string_view word, int64_t& position, int64_t& uv, int64_t& normal) const
{
    uv = 0;
    normal = 0;
    if (word.empty() || word[0] == '/') return false;
    if (!QelObjText::ParseInt64(word, position) || position == 0) return false;
    if (word.empty() || word[0] != '/') return true;
    word.remove_prefix(1);
    if (!word.empty() && word[0] == '/') {
        word.remove_prefix(1);
        QelObjText::ParseInt64(word, normal);
        return true;
    }
    // An unreadable UV or normal index counts as absent.
    if (!QelObjText::ParseInt64(word, uv)) uv = 0;
    if (!word.empty() && word[0] == '/') {
        word.remove_prefix(1);
        QelObjText::ParseInt64(word, normal);
    }
    return true;
}

bool QelObjReader::AddFace(std::string_view rest, ParseState& state)
{
    if (!state.group) {
        // One probe finds the name's record or makes its place: a file of many groups does not pay
        // per group for the groups before it.
        QelString folded = state.groupName;
        for (char* c = folded.Buffer(); c && *c; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = char(*c + ('a' - 'A'));
        bool inserted = false;
        QelObjGroup** slot = mGroupIndex.Insert(std::string_view(folded.Buffer(), folded.Length()), nullptr, inserted);
        if (!slot) return false;
        if (!*slot) {
            QelObjGroup* group = QelNew<QelObjGroup>();
            if (!group || mGroups.Add(group) < 0) {
                QelDelete(group);
                return false;
            }
            group->name = state.groupName;
            group->folded = std::move(folded);
            *slot = group;
        }
        state.group = *slot;
    }
    QelObjGroup& group = *state.group;

    // Corners go straight into the group's arrays; a face that turns out unusable is taken back.
    const int first = group.positions.GetCount();
    auto takeBack = [&] {
        while (group.positions.GetCount() > first) group.positions.RemoveLast();
        while (!group.uvsArePositions && group.uvs.GetCount() > first) group.uvs.RemoveLast();
        while (!group.normalsArePositions && group.normals.GetCount() > first) group.normals.RemoveLast();
    };
    int words = 0;
    bool hasNormals = true;
    bool hasUVs = true;
    const int positions = mPositions.GetCount();
    const int uvCount = mUVs.GetCount();
    const int normalCount = mNormals.GetCount();
    for (std::string_view word = QelObjText::NextWord(rest); !word.empty() && word[0] != '#';
         word = QelObjText::NextWord(rest)) {
        ++words;
        int64_t position = 0;
        int64_t uv = 0;
        int64_t normal = 0;
        // A corner without a usable position index makes the whole face unusable.
        if (!ParseCorner(word, position, uv, normal)) {
            takeBack();
            return true;
        }
        const int p = QelObjText::ResolveIndex(position, positions);
        // A corner whose position lies outside what was declared is left out.
        if (p < 0) continue;
        const int t = QelObjText::ResolveIndex(uv, uvCount);
        const int n = QelObjText::ResolveIndex(normal, normalCount);
        hasUVs = hasUVs && t >= 0;
        hasNormals = hasNormals && n >= 0;
        if (!Follow(group.uvs, group.uvsArePositions, group.uvsAreAbsent, group.positions, t, p) ||
            !Follow(group.normals, group.normalsArePositions, group.normalsAreAbsent, group.positions, n, p) ||
            group.positions.Add(p) < 0)
            return false;
    }
    // Fewer than three corners make no polygon: such a face is dropped, whatever made it short.
    const int count = group.positions.GetCount() - first;
    if (words < 3 || count < 3) {
        takeBack();
        return true;
    }
    if (group.faces.Add(QelObjFace{first, count, state.smoothingGroup, state.pair}) < 0) return false;
    group.allNormals = group.allNormals && hasNormals;
    group.allUVs = group.allUVs && hasUVs;
    group.allTextured = group.allTextured && state.texture;
    group.anyTextured = group.anyTextured || state.texture;
    group.anySmoothing = group.anySmoothing || state.smoothingGroup != 0;
    return true;
}

bool QelObjReader::ParseSurface(QelObjTextScanner& scanner, QelScene& scene, ParseState& state,
                                std::string_view rest)
{
    if (state.curveType == kQelObjCurveNone) return false;
    QelObjSurface surface;
    surface.curveType = state.curveType;
    surface.rational = state.rational;
    surface.uDegree = state.uDegree;
    surface.vDegree = state.vDegree;
    surface.material = state.material;
    surface.texture = state.texture;

    // The parameter range, then the control-vertex references.
    std::string_view words[4];
    int count = 0;
    for (; count < 4; ++count) {
        words[count] = QelObjText::NextWord(rest);
        if (words[count].empty()) break;
    }
    if (count == 4) {
        for (int i = 0; i < 4; ++i) QelObjText::ScanDoubles(words[i], &surface.range[i], 1);
        const int positions = mPositions.GetCount();
        for (std::string_view word = QelObjText::NextWord(rest); !word.empty(); word = QelObjText::NextWord(rest)) {
            int64_t position = 0;
            int64_t uv = 0;
            int64_t normal = 0;
            if (!ParseCorner(word, position, uv, normal)) continue;
            const int index = QelObjText::ResolveIndex(position, positions);
            if (index >= 0 && surface.controlPoints.Add(index) < 0) return false;
        }
    }

    while (scanner.Next()) {
        const char* keyword = scanner.Keyword();
        if (Is(keyword, "end")) {
            BuildSurfaceNode(scene, surface, state.groupName);
            return true;
        }
        if (!Is(keyword, "parm")) continue;
        std::string_view parameters = scanner.Rest();
        const std::string_view direction = QelObjText::NextWord(parameters);
        QelArray<double>* knots = direction.empty()       ? nullptr
                                  : direction[0] == 'u' ? &surface.uKnots
                                  : direction[0] == 'v' ? &surface.vKnots
                                                        : nullptr;
        if (!knots) continue;
        for (std::string_view word = QelObjText::NextWord(parameters); !word.empty();
             word = QelObjText::NextWord(parameters)) {
            double knot = 0.0;
            if (QelObjText::ScanDoubles(word, &knot, 1) == 1 && knots->Add(knot) < 0) return false;
        }
    }
    // A block still open at the end of the file is incomplete: it makes no node.
    return !scanner.Failed();
}

void QelObjReader::FreeGroups()
{
    for (int i = 0; i < mGroups.GetCount(); ++i) QelDelete(mGroups[i]);
    mGroups.Clear();
    mGroupIndex.Clear();
}

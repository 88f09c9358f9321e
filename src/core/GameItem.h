#pragma once
// One catalogue entry: a model or a flying field. Built by the catalogue
// (Context::loadContent) from shipped resources, server lists and imported
// models; moved through its states by the downloads; shown by the content
// browser. Holds the flat key table of its parameter file and the user's
// autopilot settings for a model (preference "AutoPilot" + product id).
//
// Flat parameter reader (loadParams), on the lines of "params.txt":
//   - reading stops at the first line that is empty after trimming;
//   - a line beginning with "//" is skipped; "//" later in a line cuts it;
//   - the rest is split at single spaces (tabs are not separators), empty pieces
//     dropped; a line of fewer than two pieces is skipped;
//   - the first piece is the key (case-sensitive), the others its values; the
//     first line of a key wins.
//
// Items live in the context's arrays as shared objects: a server item is the
// same object in the store list read at start-up and in every catalogue built
// from it. Main thread only, except while the start-up worker builds the
// store lists.

#include "core/FileUtils.h"
#include "platform/math/Vec3.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {
class AssetBundle;
class Cubemap;
class Material;
class Prefab;
class Texture2D;
class WebRequest;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class GameItem;
class SectorObject;
using GameItemList = std::vector<std::shared_ptr<GameItem>>;

class GameItem {
public:
    static constexpr float P_ERR = -99999.0f;  ///< a missing numeric parameter
    static const pf::Vec3 vErr;                ///< (P_ERR, P_ERR, P_ERR)

    // --- identity and texts --------------------------------------------------------------------
    std::string productFormat = "a";  ///< "a": asset bundle; "z": zip "Archive.zip" of a model made of files
    std::string productIdentifier;    ///< unique key in the catalogue, of its cache folder and autopilot key
    std::string productLocation;      ///< server: folder below the content address; imported: full folder name
    std::string title;                ///< first line of the description
    std::string description;          ///< second line of the description
    std::string formattedPrice;       ///< third line of the description; "" for imported models

    // --- source and state ----------------------------------------------------------------------
    float localContent = 0;      ///< 1 for an item shipped with the app
    float importedContent = 0;   ///< 1 for an imported user model
    float state = 0;             ///< 0 in store, 1 ready, 2 downloading, 3 coming soon, 4 failed, 5 waiting,
                                 ///< 6 cancelled, 7 loaded, 8 downloaded, 9 load requested, 10 loading
    float loadImageTexture = 0;  ///< 1 once a downloaded picture is stored in the cache
    float loadMethod = 0;        ///< models: 0 stock object, 1 made of files, 2 object with a parameter file
    float showState = 0;         ///< picture: 0 needed, 2 being fetched, 1 available, 3 fetch failed

    // --- field suitability (1 yes, 0 no, P_ERR unknown) ------------------------------------------
    float landBoatFlag = 0;
    float landHeliFlag = 0;
    float landPlaneFlag = 0;
    float landCarFlag = 0;

    // --- folders -------------------------------------------------------------------------------
    std::string path;          ///< shipped: resource path of the item's folder; "" otherwise
    std::string appDataPath;   ///< base folder of the item's files, ending in "/" (or "")
    std::string modelDirName;  ///< folder of the item below appDataPath

    // --- course progress (course world only) ---------------------------------------------------
    bool levelCompleted = false;
    int curInd = 0;
    std::shared_ptr<SectorObject> curSector;  ///< the course's current sector

    // --- kinds ---------------------------------------------------------------------------------
    std::shared_ptr<pf::Texture2D> texture;  ///< the item's picture once decoded
    int type = 0;                            ///< 2 field, 1 shipped model, 0 other model (only 2 is tested)
    int mType = 0;                           ///< models: 1 heli, 2 plane, 3 boat, 4 car; fields: parameter "conentType"
    int modelType = -1;     ///< parameter "modelType" (0 heli, 1 plane, 2 boat, 3 car, 4 drone); -1 unread
    int modelSubType = 0;   ///< parameter "modelSubType"
    int landObjectInd = 0;  ///< parameter "landObjectInd"

    // --- loaded content ------------------------------------------------------------------------
    std::shared_ptr<pf::AssetBundle> modelBundle;                        ///< bundle opened for a downloaded item
    std::optional<TextLines> paramLines;                                 ///< the parameter file
    std::optional<TextLines> paramLines1;                                ///< its template file, when fetched
    std::string secondParamName;                                         ///< name of that template file
    std::unordered_map<std::string, std::vector<std::string>> paramsHT;  ///< flat key table
    std::shared_ptr<pf::Prefab> gobj;                                    ///< the item's object
    std::shared_ptr<pf::Prefab> gobj1;                                   ///< its crashed variant
    std::shared_ptr<pf::Material> skyMat;                                ///< a field's sky material
    std::shared_ptr<pf::Cubemap> cubeMap;                                ///< a field's reflection map
    std::shared_ptr<pf::Prefab> intObjBase;                              ///< a field's extra objects
    std::shared_ptr<pf::Prefab> intObjAir;
    std::shared_ptr<pf::Prefab> intObjWater;
    std::string textureFileName;               ///< stored name of the cached picture
    std::string assetFileName;                 ///< stored name of the cached content file
    float flagsTaken = 0;                      ///< 1 once the suitability flags were taken
    bool paramsLoaded = false;                 ///< the key table has been built
    std::shared_ptr<pf::WebRequest> download;  ///< current transfer, or the last one kept

    // --- autopilot (Data-model order is the stored order) --------------------------------------
    float defaultPlaneApLevel = 1;
    float defaultPlaneAutoPilotOn = 0;
    float defaultHeliApLevel = 1;
    float defaultHeliAutoPilotOn = 0;
    float autoPilotOn = 0;
    float cyclicGyroCoef = 0;
    float apLevel = 0;
    float levelCoef = 0;
    float stopCoef = 0;
    float autoHeight = 0;
    float autoAileronCoef = 0;
    float autoElevatorCoef = 0;
    float planeHoverCoef = 0;
    float propDampingCoef = 0;
    bool apInitFlag = false;

    /// First item with that product id; null when there is none.
    static std::shared_ptr<GameItem> getItemById(const GameItemList* items, std::string_view id);

    /// Builds the key table from paramLines (file comment), then takes the flags once.
    void loadParams();
    /// Value `index` (clamped to the last) of the key as a number; `def` when the key is absent or the
    /// value does not parse. Builds the key table first when needed.
    float getParamNum(std::string_view key);
    float getParamNum(std::string_view key, int index);
    float getParamNum(float def, std::string_view key, int index);
    /// Triple `index` (clamped to the last) of the key's values; `def` when absent, shorter than three
    /// values or not numbers. Builds the key table first when needed.
    pf::Vec3 getParamVect(const pf::Vec3& def, std::string_view key, int index);
    /// Value `index` (clamped) of the key as text; never builds the key table.
    std::optional<std::string> getParamVal(std::string_view key, int index = 0) const;
    std::string getParamVal(std::string_view def, std::string_view key, int index) const;
    /// Suitability flags and kinds from the key table; once per item.
    void getLandFlags();

    /// Once per item and run: the stored settings, or the first-use ones stored.
    void initAutoPilotValues();
    /// Ten numbers separated by spaces into the ten settings; any other count changes nothing.
    void loadAutoPilotValues(std::string_view line);
    /// Stores the ten settings under "AutoPilot" + productIdentifier and saves the preferences.
    void saveAutoPilotValues() const;
    /// The stored form: the ten settings in the shortest decimal form, separated by single spaces.
    std::string autoPilotText() const;

private:
    const std::vector<std::string>* findValues(std::string_view key) const;
};

}  // namespace rcsim

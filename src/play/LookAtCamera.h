#pragma once
// The play screen's main camera (on the node "GameCamera", beside its Camera). The context's camera mode
// (1 to 8) becomes a parameter set, and every frame the camera is placed and aimed from it: standing at
// the pilot's place and zooming on the model (modes 1 to 3), chasing the model (4 to 6), riding on board
// (7) or following it along a tile course (8). Around that it keeps the field's ground objects under the
// camera and the model, scales the landscape and the far clip plane, and keeps the sky dome and the scene
// light with the camera.
//
// Points are in the body node's own frame, m; the model's forward direction is its local -x axis.
// chaseMode: 0 stays where the scene put it, 1 chases the follow point, 2 and 3 ride on board.
// viewMode: 0 looks at the look point, 1 keeps the model in frame, 2 and 3 look at the body node, 4 looks
// at the look point (the body node for cars), 998 neither aims nor zooms.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <optional>

namespace rcsim::platform {
class Camera;
class Node;
class SkyDome;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ModelControl;

class LookAtCamera : public pf::Cloneable<LookAtCamera> {
public:
    static constexpr float kMinFieldOfView = 0.1f;    ///< degrees
    static constexpr float kMaxFieldOfView = 120.0f;  ///< degrees

    /// The tile of a course the camera follows: its node, its entry axis (x 1: the course runs along z),
    /// its travel sign (+1 or -1) and its camera flag (1: the camera keeps to the tile's centre line).
    struct CourseTile {
        const pf::Node* tile = nullptr;
        pf::Vec3 entryAxis;
        float direction = 1;
        float camMode = 0;
    };

    pf::Handle<Context> ctx;  ///< the application context, null without one
    float chaseMode = 1;
    float viewMode = 0;
    float chaseSpeed = 10;            ///< m/s, speed scale of the chase
    float chaseDist = 10;             ///< m, distance of the chase
    pf::Vec3 followPoint;             ///< m, body frame: the point chased or ridden at
    pf::Vec3 lookAtPoint;             ///< m, body frame: the point view modes 0 and 4 look at
    pf::Handle<pf::Node> floor;       ///< "GrassFloor"
    pf::Vec3 floorScale{1, 1, 1};     ///< the floor's local scale when first found
    pf::Handle<pf::Node> floorCube;   ///< "FloorCube"
    pf::Handle<pf::Node> floorCube1;  ///< "FloorCube1"
    pf::Handle<pf::Node> closeCam;    ///< "CloseUpCam"
    pf::Handle<pf::Node> light;       ///< "DirectionalLight"
    pf::Handle<pf::SkyDome> sky;      ///< the field's sky dome, found through the context
    pf::Handle<ModelControl> mc;      ///< the current model's controller, or null
    pf::Vec3 pos1;                    ///< m, the camera position being built
    pf::Vec3 pos2;                    ///< m, camera to follow point, then the chase step
    pf::Vec3 pos3;                    ///< m, the course-follow difference
    float cx = -1;                    ///< keep-in-frame screen offset, fraction of the width
    float cy = -1;                    ///< keep-in-frame screen offset, fraction of the height
    pf::Vec3 mpos;                    ///< m, the body node's world position
    pf::Vec3 mposFollow;              ///< m, the world follow point
    pf::Vec3 mposLookAt;              ///< m, the world look point
    int range1 = 0;                   ///< 1000 m band of the camera's distance where the floor was placed
    float savedY = 0;                 ///< m, last height of the car chase
    float oldCamMode = -1;            ///< camera mode of the last frame
    float seeOnce = 0;                ///< 1 once the keep-in-frame aim has looked straight at the model

    /// Takes mc from the context's model and applies the mode table for the context's camMode (modes other
    /// than 1 to 7 change nothing).
    void resetCamMode();
    /// The mode table for mode, model kind (ModelControl::M_HELI ...) and whether the model converts.
    void applyMode(int mode, int kind, bool transformable);
    /// Sets chaseSpeed 30 and chaseDist 0; 1 when there is no course tile to follow, else places and aims
    /// the camera behind the model on that tile and gives 0.
    float GameModeFollow();
    /// Places and aims the camera for one frame behind the model on tile.
    void followCourse(const CourseTile& tile);
    /// m/s: the chase speed at distance d from the follow point.
    float chaseSpeedAt(float d) const;

    void start() override;
    void update() override;
    void onPreCull() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// The course tile the camera follows now, if a course runs.
    std::optional<CourseTile> courseTile() const;
    void findGroundObjects();
    void showFloor(const Context& context);
    void placeFloorCubes(pf::Camera& camera, const pf::Node& body, const Context& context);
    void placeFloorBand();
    void chase(const Context& context, float d);
    void rideOnBoard(const pf::Node& body);
    void zoomAndAim(pf::Camera& camera, const Context& context, float farD);
    void keepInFrame(pf::Camera& camera);
    void setFieldOfView(pf::Camera& camera, float degrees);
    void aimAt(const pf::Vec3& target);
    void centreLandscape(const Context& context);
};

}  // namespace rcsim

#pragma once
// One page of a screen: a group of elements shown while the screen's current
// page number equals the page's own number (myid). The screen ticks every
// page once per GUI pass with its current number (update(f)):
//   - number requested, page closed: the page opens (state 1) and calls its
//     create callback, which builds elements with the screen's UIUtil and
//     appends them to goList; nothing else in that tick;
//   - number requested, page open: the page shrinks its elements under an
//     advertisement banner, or restores them (scaleUIForBanner, with the
//     context's scheduler's bannerShown), then calls its update callback;
//   - another number, page open: the page closes (state 0), calls its destroy
//     callback, clears ht and destroys every node of goList (deferred to the
//     end of the frame) — also when the destroy callback fails;
//   - another number, page closed: nothing.
// An exception out of a callback or the rescale is caught and logged
// ("UIMenu update Exeption ex=..."); the page keeps the state it had set.
//
// Rectangles of the layout helpers are (x, y, width, height) screen fractions
// from the top-left corner, ready for UIUtil; button indices count from 1 (a
// smaller one counts as 1). Main thread only.

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/scene/Handle.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Button;
class Node;
class Text;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class UIMenu {
public:
    /// The create, update and destroy callbacks; each gets the page.
    using Callback = std::function<void(UIMenu& uim)>;

    /// A closed page for page number onValue; any callback may be empty.
    UIMenu(int onValue, Callback c, Callback u, Callback d);

    int myid;                                         ///< the page number at which this page is open
    int onFlag = 0;                                   ///< the page number requested by the owner
    int state = 0;                                    ///< 0 closed, 1 open
    std::map<std::string, std::any, std::less<>> ht;  ///< free for the callbacks; cleared when the page closes
    std::vector<pf::Handle<pf::Node>> goList;         ///< the page's nodes; destroyed when it closes
    Callback createPtr;
    Callback updatePtr;
    Callback destroyPtr;

    float addScale = 0.88f;   ///< vertical share of the screen left to the page under a banner
    float lMargin = 0.01f;    ///< screen fraction
    float rMargin = 0.01f;    ///< screen fraction
    float topMargin = 0.01f;  ///< screen fraction
    float botMargin = 0.01f;  ///< screen fraction
    float bXSize = 0.2f;      ///< button width of getHorSpaced / getVerSpaced, screen fraction
    float bYSize = 0.1f;      ///< button height of getHorSpaced / getVerSpaced, screen fraction
    float vbXSize = 0.14f;    ///< button width of the side columns (getVRect), screen fraction
    float vbYSize = 0.07f;    ///< button height of the side columns, screen fraction
    float vbSpace = 0.005f;   ///< gap of the side columns, screen fraction
    float hbXSize = 0.1f;     ///< button width of the bottom row (getHRect), screen fraction
    float hbYSize = 0.05f;    ///< button height of the bottom row, screen fraction
    float hbSpace = 0.02f;    ///< gap of the bottom row, screen fraction

    /// onFlag = f, then one tick.
    void update(int f);
    /// One page tick (see the file comment).
    void update();
    /// Under a banner (showAdds 1) the y of both anchors of each node's own (or first lower) rect placement
    /// is multiplied by uim.addScale and the pivot set to (0.51, 0.5), the mark of a shrunk node; without
    /// one (showAdds 0) marked nodes are restored to pivot (0.5, 0.5). Other pivots are left alone.
    static void scaleUIForBanner(UIMenu& uim, float showAdds);

    /// The first node of goList with that name, or null.
    pf::Node* getObject(std::string_view name) const;
    /// The first text on or below the first node with that name, or null.
    pf::Text* getTextObject(std::string_view name) const;
    /// The first button on or below the first node with that name, or null.
    pf::Button* getButtonObject(std::string_view name) const;
    /// For every node named tname, the first text on or below it shows btext.
    void setTText(std::string_view tname, std::string_view btext);
    /// For every node named bname, the first text on or below it (the label) shows btext.
    void setBText(std::string_view bname, std::string_view btext);
    /// For every node named bname, the first text on or below it takes the colour cl.
    void setBColor(std::string_view bname, const pf::Color& cl);

    /// Button bInd of a top row of totNum spread from the left to the right margin (centred when alone).
    pf::Rect getHorSpaced(int bInd, int totNum) const;
    /// Button bInd of a horizontally centred column of totNum spread from the top to the bottom margin.
    pf::Rect getVerSpaced(int bInd, int totNum) const;
    /// Button bInd of the side column: left for pos 0, right for pos 1 (x 0 otherwise).
    pf::Rect getVRect(int bInd, int pos) const;
    /// Button bInd of the bottom row counted from the left (pos 0) or from the right (pos 1; x 0 otherwise).
    pf::Rect getHRect(int bInd, int pos) const;

private:
    void tick();
    void open();
    void close();
    template <class F>
    void forEachNamed(std::string_view name, F&& apply) const;
};

}  // namespace rcsim

#pragma once
// Stand-ins for the radio part tests: a part whose output channels the test sets (unset channels read 0),
// and a parameter record made of key/value lines.

#include "modelfiles/ParamsRecord.h"
#include "radio/SimPart.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rcsim::test {

class ChannelSource : public SimPart {
public:
    explicit ChannelSource(std::string type = "transmiter", std::string name = "tx", float channelCount = 0)
        : SimPart(std::move(type), std::move(name)), channelCount_(channelCount) {}
    float getNumberOfChannels() const override { return channelCount_; }
    float getControlData(float channel) const override {
        const auto found = channels.find(channel);
        return found == channels.end() ? 0.0f : found->second;
    }
    std::map<float, float> channels;

private:
    float channelCount_;
};

/// A record holding each key with its one value.
inline ParamsRecord recordWith(std::vector<std::pair<std::string, std::string>> lines) {
    ParamsRecord record;
    for (auto& [key, value] : lines) record.ht[key] = {std::move(value)};
    return record;
}

}  // namespace rcsim::test

#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Per-channel expression for MPE controllers: each note arrives on a channel of its own (a member
// channel), whose pitch bend, channel pressure and CC 74 ("slide") belong to that note alone; the
// zone's master channel bends every note of the zone. Zones follow the MPE Configuration Message
// (RPN 6 on channel 1 for the lower zone, channel 16 for the upper one); RPN 0 sets the bend range of
// the master channel or, sent on a member channel, of every member channel. Audio thread only.
class MpeZone
{
public:
    static constexpr int numChannels = 16;
    static constexpr int maxMembers = 15;
    static constexpr double defaultMemberBendRange = 48.0; // semitones
    static constexpr double defaultMasterBendRange = 2.0;  // semitones
    static constexpr int slideController = 74;
    static constexpr float neutralSlide = 0.5f; // CC 74 at 64

    MpeZone() { reset(); }

    // Lower zone with all fifteen member channels, no upper zone, default bend ranges, every
    // channel's bend, pressure and slide at rest.
    void reset() noexcept;

    // Takes one MIDI message. Returns true when it was expression or zone set-up (pitch bend,
    // channel pressure, CC 74, RPN selection and data entry), which is not to be read as anything else.
    bool handleMessage (const juce::uint8* data, int numBytes) noexcept;

    // Bend of a note on this channel (1..16) in semitones: its own bend times the member range plus
    // the master channel's bend times the master range. Notes on a master channel take the master
    // bend only; channels outside both zones bend by the master range.
    double bendSemitones (int channel) const noexcept;
    // Channel pressure 0..1 and slide 0..1 (0.5 at rest) of a channel 1..16.
    float pressure (int channel) const noexcept { return at (channel).pressure; }
    float slide (int channel) const noexcept { return at (channel).slide; }

    // Member channels of the lower zone (channels 2 upward) and of the upper zone (15 downward).
    int getLowerMembers() const noexcept { return lowerMembers; }
    int getUpperMembers() const noexcept { return upperMembers; }
    // True when channel (1..16) is the master channel of a zone in use.
    bool isMasterChannel (int channel) const noexcept;
    // True when channel belongs to the zone whose master channel is master (the master included).
    bool isInZoneOf (int master, int channel) const noexcept;
    // Bend ranges in semitones of the lower (upper = false) or upper zone.
    double getMemberBendRange (bool upper) const noexcept
    {
        return upper ? upperMemberRange : lowerMemberRange;
    }
    double getMasterBendRange (bool upper) const noexcept
    {
        return upper ? upperMasterRange : lowerMasterRange;
    }

private:
    struct Channel
    {
        float bend = 0.0f;     // -1..1
        float pressure = 0.0f; // 0..1
        float slide = neutralSlide;
        int rpnMsb = 127, rpnLsb = 127; // the RPN selected (127/127: none)
        int dataMsb = 0;                // last data entry MSB, for a following LSB
    };

    enum class Zone
    {
        none,
        lowerMaster,
        lowerMember,
        upperMaster,
        upperMember
    };

    Zone zoneOf (int channel) const noexcept;
    const Channel& at (int channel) const noexcept
    {
        return channels[(size_t) juce::jlimit (1, 16, channel) - 1];
    }
    void handleController (int channel, int controller, int value) noexcept;
    void applyDataEntry (int channel, int msb, int lsb) noexcept;

    std::array<Channel, numChannels> channels;
    int lowerMembers = maxMembers, upperMembers = 0;
    double lowerMemberRange = defaultMemberBendRange, lowerMasterRange = defaultMasterBendRange;
    double upperMemberRange = defaultMemberBendRange, upperMasterRange = defaultMasterBendRange;
};

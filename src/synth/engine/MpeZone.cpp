/*
 * Tracks MPE expression and zone layout from raw MIDI bytes. handleMessage stores pitch bend and
 * channel pressure directly. It passes the five controllers that matter to handleController, which
 * records the RPN selection and forwards data entry to applyDataEntry. That sets either a bend
 * range, chosen by the sending channel's zone, or a zone's member count. zoneOf derives each
 * channel's role from the two member counts, and bendSemitones combines a channel's bend with its
 * master channel's bend.
 */
#include "synth/engine/MpeZone.h"

namespace
{
constexpr int rpnMsbController = 101;
constexpr int rpnLsbController = 100;
constexpr int dataEntryMsbController = 6;
constexpr int dataEntryLsbController = 38;
constexpr int bendRangeRpn = 0;
constexpr int zoneConfigurationRpn = 6;
constexpr int lowerMasterChannel = 1;
constexpr int upperMasterChannel = 16;
// Fourteen channels lie between the two master channels.
constexpr int channelsBetweenMasters = 14;
} // namespace

void MpeZone::reset() noexcept
{
    channels.fill (Channel());
    lowerMembers = maxMembers;
    upperMembers = 0;
    lowerMemberRange = upperMemberRange = defaultMemberBendRange;
    lowerMasterRange = upperMasterRange = defaultMasterBendRange;
}

MpeZone::Zone MpeZone::zoneOf (int channel) const noexcept
{
    // The lower zone is tested first. In the reset state, with 15 lower members, channel 16
    // therefore reads as a lower member rather than the upper master.
    if (lowerMembers > 0)
    {
        if (channel == lowerMasterChannel)
            return Zone::lowerMaster;
        if (channel > lowerMasterChannel && channel <= lowerMasterChannel + lowerMembers)
            return Zone::lowerMember;
    }
    if (upperMembers > 0)
    {
        if (channel == upperMasterChannel)
            return Zone::upperMaster;
        // Upper members count down from channel 15: with 3 members they are channels 13, 14 and
        // 15.
        if (channel < upperMasterChannel && channel >= upperMasterChannel - upperMembers)
            return Zone::upperMember;
    }
    return Zone::none;
}

bool MpeZone::isMasterChannel (int channel) const noexcept
{
    const auto zone = zoneOf (channel);
    return zone == Zone::lowerMaster || zone == Zone::upperMaster;
}

bool MpeZone::isInZoneOf (int master, int channel) const noexcept
{
    const auto zone = zoneOf (channel);
    if (master == lowerMasterChannel && lowerMembers > 0)
        return zone == Zone::lowerMaster || zone == Zone::lowerMember;
    if (master == upperMasterChannel && upperMembers > 0)
        return zone == Zone::upperMaster || zone == Zone::upperMember;
    // A master channel with no zone in use counts only itself as belonging to its zone.
    return master == channel;
}

double MpeZone::bendSemitones (int channel) const noexcept
{
    const double own = at (channel).bend;
    switch (zoneOf (channel))
    {
        case Zone::lowerMember:
            // Member bend +0.5 with a range of 48, plus master bend 0.25 with a range of 2, gives
            // 24 + 0.5 = 24.5 semitones.
            return own * lowerMemberRange + at (lowerMasterChannel).bend * lowerMasterRange;
        case Zone::upperMember:
            return own * upperMemberRange + at (upperMasterChannel).bend * upperMasterRange;
        case Zone::lowerMaster:
            return own * lowerMasterRange;
        case Zone::upperMaster:
            return own * upperMasterRange;
        case Zone::none:
        default:
            return own * defaultMasterBendRange;
    }
}

bool MpeZone::handleMessage (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 2)
        return false;

    // The channel comes from the masked low nibble, so it is always 1..16 and the index into
    // channels stays within 0..15.
    const int status = data[0] & 0xf0;
    const int channel = (data[0] & 0x0f) + 1;
    auto& state = channels[(size_t) channel - 1];
    const int data1 = data[1] & 0x7f;
    // Data bytes are masked to 7 bits; a two-byte message reads data2 as 0.
    const int data2 = numBytes > 2 ? (data[2] & 0x7f) : 0;

    switch (status)
    {
        case 0xe0:
            if (numBytes < 3)
                return false;
            // The 14-bit value has its LSB in data1 and its MSB in data2. 8192 gives 0, 0 gives
            // -1, and 16383 gives about +0.99988.
            state.bend = (float) (((data2 << 7) | data1) - 8192) / 8192.0f;
            return true;

        case 0xd0:
            // Channel pressure needs only one data byte, so a two-byte message is enough.
            state.pressure = (float) data1 / 127.0f;
            return true;

        case 0xb0:
            if (numBytes < 3)
                return false;
            if (data1 == slideController || data1 == rpnMsbController || data1 == rpnLsbController ||
                data1 == dataEntryMsbController || data1 == dataEntryLsbController)
            {
                handleController (channel, data1, data2);
                return true;
            }
            // Any other controller returns false, leaving the caller to treat it as an ordinary
            // controller.
            return false;

        default:
            return false;
    }
}

void MpeZone::handleController (int channel, int controller, int value) noexcept
{
    auto& state = channels[(size_t) channel - 1];
    switch (controller)
    {
        case slideController:
            state.slide = (float) value / 127.0f;
            break;
        case rpnMsbController:
            state.rpnMsb = value;
            break;
        case rpnLsbController:
            state.rpnLsb = value;
            break;
        case dataEntryMsbController:
            // The MSB is applied at once with an LSB of 0. A following LSB applies again using the
            // stored MSB, so cents are added to the same semitones.
            state.dataMsb = value;
            applyDataEntry (channel, value, 0);
            break;
        case dataEntryLsbController:
            applyDataEntry (channel, state.dataMsb, value);
            break;
        default:
            break;
    }
}

void MpeZone::applyDataEntry (int channel, int msb, int lsb) noexcept
{
    const auto& state = channels[(size_t) channel - 1];
    // Only RPNs with MSB 0 are handled. In the default 127/127 state no RPN is selected, so data
    // entry is ignored.
    if (state.rpnMsb != 0)
        return;

    if (state.rpnLsb == bendRangeRpn)
    {
        // MSB semitones, LSB cents.
        const double range = msb + lsb / 100.0;
        switch (zoneOf (channel))
        {
            case Zone::lowerMaster:
                lowerMasterRange = range;
                break;
            case Zone::lowerMember:
                lowerMemberRange = range;
                break;
            case Zone::upperMaster:
                upperMasterRange = range;
                break;
            case Zone::upperMember:
                upperMemberRange = range;
                break;
            case Zone::none:
            default:
                break;
        }
        return;
    }

    // The MSB arrives with an LSB of 0, so the configuration takes effect on the MSB. A later LSB
    // of 0 repeats it; any other LSB is ignored.
    if (state.rpnLsb == zoneConfigurationRpn && lsb == 0)
    {
        // Clamped to 0..15; a count of 0 switches the zone off.
        const int members = juce::jlimit (0, maxMembers, msb);
        // The zone set last wins the channels both would claim; the other shrinks (or goes).
        if (channel == lowerMasterChannel)
        {
            lowerMembers = members;
            lowerMemberRange = defaultMemberBendRange;
            lowerMasterRange = defaultMasterBendRange;
            // If the upper zone has 5 members and the lower zone is set to 12, the total of 17
            // exceeds 14, so the upper zone shrinks to 2. Setting the lower zone to 15 removes the
            // upper zone entirely.
            if (lowerMembers + upperMembers > channelsBetweenMasters)
                upperMembers = juce::jmax (0, channelsBetweenMasters - lowerMembers);
        }
        else if (channel == upperMasterChannel)
        {
            upperMembers = members;
            upperMemberRange = defaultMemberBendRange;
            upperMasterRange = defaultMasterBendRange;
            if (lowerMembers + upperMembers > channelsBetweenMasters)
                lowerMembers = juce::jmax (0, channelsBetweenMasters - upperMembers);
        }
    }
}

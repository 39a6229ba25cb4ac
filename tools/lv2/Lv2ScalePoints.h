#pragma once

#include <string>

// Puts the scale points of an LV2 bundle's parameter list on the values a host sends.
//
// The framework writes every discrete parameter of the plug-in as an lv2:Parameter with its plain
// range (lv2:minimum / lv2:maximum, e.g. 0 and 4 for a five-way choice) but gives its labels the
// normalised positions 0, 1/(n-1) ... 1. A host sends the plain value of the label the user picks
// and the plug-in reads it within the plain range, so with those positions "Saw" (0.75) would play
// the second choice. The choice and switch parameters are linear over their range, so label i of n
// belongs at minimum + i * (maximum - minimum) / (n - 1).
//
// Only scale points at exactly the framework's normalised positions are moved; points already on
// the plain positions are left alone (running twice changes nothing), and anything else is refused,
// so a different framework layout is noticed instead of being rewritten blindly.
class Lv2ScalePoints
{
public:
    struct Result
    {
        bool ok = false;
        std::string text;  // the rewritten document (equal to the input when nothing moved)
        int moved = 0;     // parameters whose scale points were moved
        std::string error; // why the document was refused (when !ok)
    };

    // Rewrites the text of a dsp.ttl as written by the framework.
    static Result rewrite (const std::string& ttl);

    // The number as the document writes it: whole numbers without a fraction ("3"), others with up
    // to nine significant digits.
    static std::string formatNumber (double value);
};

#pragma once

#include <string>

// Rewrites the metadata documents the framework writes into an LV2 bundle, so hosts and validators
// read what the plug-in does. Each function takes one document as the framework lays it out and
// refuses (ok == false, with a reason) a layout it does not recognise instead of rewriting it
// blindly; running a rewrite on its own output changes nothing.
namespace Lv2BundleRewrite
{
struct Result
{
    bool ok = false;
    std::string text;  // the rewritten document (when ok)
    std::string error; // why the document was refused (when !ok)
};

// dsp.ttl, after Lv2ScalePoints: every lv2:Parameter becomes an lv2:InputPort, lv2:ControlPort (its
// plain value) appended to the plug-in's ports in parameter order, with the parameter's ID as
// symbol, its label as name, default and range as floats, its scale points, and lv2:toggled (a
// switch) or lv2:enumeration and lv2:integer (a choice). The parameter statements and the
// plug-in's patch:writable / patch:readable lists go: a parameter is a port only, which is what
// src/lv2client/Lv2ControlPorts.cpp serves.
Result controlPorts (const std::string& dsp);

// dsp.ttl: the plug-in's class (for example "lv2:SimulatorPlugin"; empty keeps the framework's),
// its licence, and its description as a doap:Project (the framework gives it a maintainer and a
// release, which belong to projects); the maintainer's empty mail box goes.
Result pluginDescription (const std::string& dsp, const std::string& pluginClass, const std::string& license);

// dsp.ttl: the plug-in's audio input is a sidechain, not its main input (the synthesizer's pump
// key): its ports get lv2:isSideChain and the plug-in no longer names the input group as its main
// input. A document without audio inputs is refused.
Result sideChainInput (const std::string& dsp);

// ui.ttl: the window's features and interfaces as the LV2 UI vocabulary defines them. ui:noUserResize
// (a feature, and untrue: the windows resize) leaves the extension data; ui:resize (a deprecated
// feature: hosts offer it anyway) and opts:interface (extension data, not a feature) leave the
// optional features. The ui:resize interface stays: hosts size the framework's window through it.
Result ui (const std::string& uiDocument);

// manifest.ttl: defines the state key of the framework's program presets (the program's number),
// which no vocabulary defines, so that validators can read the presets.
Result manifest (const std::string& manifestDocument, const std::string& pluginUri);

// A number as a float literal in plain decimals ("18000.0", "0.25", "-192.0", "0.00001").
std::string floatLiteral (double value);
} // namespace Lv2BundleRewrite

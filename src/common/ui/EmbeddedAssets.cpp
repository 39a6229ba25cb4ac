#include "common/ui/EmbeddedAssets.h"

#if VIREO_HAS_ASSETS
#include "BinaryData.h"
#endif

namespace EmbeddedAssets
{
namespace
{
juce::String resourceName (const juce::String& fileName)
{
    // The binary-data generator turns every character that is not a letter or a digit into '_'.
    juce::String name;
    for (auto c : fileName)
        name << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "_");
    return name;
}
} // namespace

const char* getData (const juce::String& fileName, int& size)
{
    size = 0;
#if VIREO_HAS_ASSETS
    return VireoBinary::getNamedResource (resourceName (fileName).toRawUTF8(), size);
#else
    juce::ignoreUnused (fileName);
    return nullptr;
#endif
}

juce::Image getImage (const juce::String& fileName)
{
    int size = 0;
    if (auto* data = getData (fileName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

std::unique_ptr<juce::XmlElement> getSvg (const juce::String& fileName)
{
    int size = 0;
    if (auto* data = getData (fileName, size))
        return juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
    return {};
}

std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName)
{
    if (auto svg = getSvg (fileName))
        return juce::Drawable::createFromSVG (*svg);
    return {};
}

namespace
{
// Made once and released with the framework's other shutdown objects (a plug-in may be unloaded
// while the host keeps running).
class TypefaceHolder : public juce::DeletedAtShutdown
{
public:
    TypefaceHolder()
    {
        int size = 0;
        if (auto* data = getData ("Manrope-Regular.ttf", size))
            typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
        if (typeface == nullptr)
            typeface = juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain)
                           .getTypefacePtr();
    }

    ~TypefaceHolder() override { clearSingletonInstance(); }

    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TypefaceHolder)
};

JUCE_IMPLEMENT_SINGLETON (TypefaceHolder)
} // namespace

juce::Typeface::Ptr getTypeface()
{
    return TypefaceHolder::getInstance()->typeface;
}

juce::Font getFont (float height)
{
    return juce::Font (getTypeface()).withHeight (height);
}
} // namespace EmbeddedAssets

#include "common/ui/EmbeddedAssets.h"

#if VIREO_HAS_ASSETS
#include "BinaryData.h"
#endif

namespace EmbeddedAssets
{
const char* getData (const juce::String& fileName, int& size)
{
    size = 0;
#if VIREO_HAS_ASSETS
    // Looked up by the original file name: the binary-data generator drops some characters of it
    // ("Manrope-Regular.ttf" becomes ManropeRegular_ttf) and turns others into '_'.
    for (int i = 0; i < VireoBinary::namedResourceListSize; ++i)
        if (fileName == VireoBinary::originalFilenames[i])
            return VireoBinary::getNamedResource (VireoBinary::namedResourceList[i], size);
#else
    juce::ignoreUnused (fileName);
#endif
    return nullptr;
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

// Run after the framework has written an LV2 bundle's metadata: moves the scale points of the
// bundle's choice and switch parameters onto the values a host sends (see Lv2ScalePoints.h).
//
//   vireo_lv2_scale_points <bundle>/dsp.ttl
//
// The file is replaced in one rename, and only when something moved. Exit status 0 on success,
// 1 when the file cannot be read or written or its scale points are not understood, 2 on wrong use.
#include "lv2/Lv2ScalePoints.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vireo_lv2_scale_points <bundle>/dsp.ttl\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path, std::ios::binary);
    if (!in)
    {
        std::cerr << path << ": cannot be read\n";
        return 1;
    }
    std::stringstream content;
    content << in.rdbuf();
    in.close();

    const auto result = Lv2ScalePoints::rewrite (content.str());
    if (!result.ok)
    {
        std::cerr << path << ": " << result.error << "\n";
        return 1;
    }

    if (result.moved > 0)
    {
        const auto temporary = path + ".tmp";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out << result.text;
            out.close();
            if (!out)
            {
                std::cerr << temporary << ": cannot be written\n";
                std::remove (temporary.c_str());
                return 1;
            }
        }
        if (std::rename (temporary.c_str(), path.c_str()) != 0)
        {
            std::cerr << path << ": cannot be replaced\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }

    std::cout << path << ": scale points of " << result.moved
              << " parameter(s) moved to their plain values\n";
    return 0;
}

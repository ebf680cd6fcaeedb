// skeleton-builder <description.json> <output-folder> [--skeleton-folder <folder>]
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/skeleton-builder/SkeletonBuilder.h"

int main(int argc, char** argv) {
    // The default "." places the skeleton and atlas files directly in the output folder.
    std::string description, output, skeletonFolder = ".";
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option may stand before, between or after the two paths. As the last argument it has
        // no value and is taken as a path instead. Paths beyond the second are ignored.
        if (a == "--skeleton-folder" && i + 1 < argc) {
            skeletonFolder = argv[++i];
        } else if (positional == 0) {
            description = a;
            ++positional;
        } else if (positional == 1) {
            output = a;
            ++positional;
        }
    }
    if (positional < 2) {
        std::cerr << "usage: skeleton-builder <description.json> <output-folder> [--skeleton-folder <folder>]\n";
        return 2;
    }
    std::ifstream in(description, std::ios::binary);
    if (!in) {
        std::cerr << "skeleton-builder: cannot read " << description << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto sources = BX::Tools::BuildSkeletonSources(text.str(), &error);
    // Writing is tried only if building succeeded, so one error string serves both steps.
    if (!sources || !BX::Tools::WriteSkeletonSources(*sources, output, skeletonFolder, &error)) {
        std::cerr << "skeleton-builder: " << description << ": " << error << "\n";
        return 1;
    }
    std::cout << "skeleton-builder: wrote " << sources->name << " into " << output << "\n";
    return 0;
}

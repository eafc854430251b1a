#pragma once
// The fixture of the tests that work on real files: a fresh folder for each test, removed when
// the test ends, and the place of the client file that most of them make there.

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

class FolderFixture : public ::testing::Test {
protected:
    TTempDir Dir;
    std::filesystem::path Client = Dir / "game.exe";
};

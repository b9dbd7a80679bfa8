#include "framework/MeshBatch.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>

#include <vector>

using engine::MeshBatch;
using engine::VertexFormat;

namespace
{

const VertexFormat::Element POSITION_ONLY[] = {{VertexFormat::POSITION, 2}};

// Mesh batches without a material need no GL context: sizing and appending
// are plain memory work.
struct MeshBatchTest : ::testing::Test
{
    void SetUp() override { ::testing::FLAGS_gtest_death_test_style = "threadsafe"; }
    VertexFormat format{POSITION_ONLY, 1};
};

TEST_F(MeshBatchTest, CapacityCountsPrimitivesPerType)
{
    struct Case
    {
        MeshBatch::PrimitiveType type;
        const char* name;
        unsigned vertices;
    } cases[] = {
        {MeshBatch::POINTS, "points", 10},
        {MeshBatch::LINES, "lines", 20},
        {MeshBatch::LINE_STRIP, "line strip", 11},
        {MeshBatch::TRIANGLES, "triangles", 30},
        {MeshBatch::TRIANGLE_STRIP, "triangle strip", 12},
    };
    for (const Case& c : cases)
    {
        MeshBatch* batch = MeshBatch::create(format, c.type, nullptr, true, 10, 0);
        EXPECT_EQ(batch->capacity(), 10u) << c.name;
        EXPECT_EQ(batch->vertexCapacity(), c.vertices) << c.name;
        EXPECT_EQ(batch->indexCapacity(), c.vertices) << c.name;
        delete batch;
    }
}

TEST_F(MeshBatchTest, WithoutGrowthStepAFullBatchRefusesMore)
{
    MeshBatch* batch = MeshBatch::create(format, MeshBatch::TRIANGLES, nullptr, false, 1, 0);
    const float tri[6] = {0, 0, 1, 0, 0, 1};
    batch->start();
    EXPECT_TRUE(batch->append(tri, 3));
    EXPECT_FALSE(batch->append(tri, 3));
    EXPECT_EQ(batch->vertexCount(), 3u);
    EXPECT_EQ(batch->capacity(), 1u);
    delete batch;
}

TEST_F(MeshBatchTest, GrowthKeepsContentsAndStartReusesTheArrays)
{
    MeshBatch* batch = MeshBatch::create(format, MeshBatch::TRIANGLES, nullptr, true, 1, 2);
    batch->start();
    const unsigned short idx[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i)
    {
        const float tri[6] = {float(i), 0, float(i), 1, float(i), 2};
        ASSERT_TRUE(batch->append(tri, 3, idx, 3));
    }
    EXPECT_EQ(batch->capacity(), 3u) << "one step of 2 made room";
    EXPECT_EQ(batch->vertexCount(), 9u);
    EXPECT_EQ(batch->indexCount(), 9u);
    EXPECT_FLOAT_EQ(batch->vertices()[0], 0.0f);
    EXPECT_FLOAT_EQ(batch->vertices()[12], 2.0f);
    const std::vector<unsigned short> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::vector<unsigned short>(batch->indices(), batch->indices() + 9), expected)
        << "triangle lists need no joining indices";

    const float* array = batch->vertices();
    batch->start();
    EXPECT_EQ(batch->vertexCount(), 0u);
    EXPECT_EQ(batch->capacity(), 3u);
    EXPECT_EQ(batch->vertices(), array) << "arrays are reused, not freed";
    delete batch;
}

TEST_F(MeshBatchTest, StripsJoinThroughDegenerateTriangles)
{
    MeshBatch* batch = MeshBatch::create(format, MeshBatch::TRIANGLE_STRIP, nullptr, true, 4, 8);
    const float quad[8] = {};
    const unsigned short idx[4] = {0, 1, 2, 3};
    batch->start();
    batch->append(quad, 4, idx, 4);
    batch->append(quad, 4, idx, 4);
    batch->append(quad, 4, idx, 4);
    const std::vector<unsigned short> expected = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11};
    ASSERT_EQ(batch->indexCount(), expected.size());
    EXPECT_EQ(std::vector<unsigned short>(batch->indices(), batch->indices() + expected.size()), expected);
    delete batch;
}

TEST_F(MeshBatchTest, ImpossibleSizesAreFatal)
{
    struct Case
    {
        MeshBatch::PrimitiveType type;
        bool indexed;
        unsigned capacity;
        const char* message;
    } cases[] = {
        {MeshBatch::TRIANGLES, false, 0, "Invalid resize capacity \\(0\\)\\."},
        {MeshBatch::TRIANGLE_STRIP, true, 65536,
         "Index capacity is greater than the maximum unsigned short value \\(65536 > 65535\\)\\."},
        // 3 vertices a triangle: 30000 triangles could not be addressed by 16-bit indices.
        {MeshBatch::TRIANGLES, true, 30000,
         "Index capacity is greater than the maximum unsigned short value \\(90000 > 65535\\)\\."},
        {static_cast<MeshBatch::PrimitiveType>(GL_QUADS), false, 4,
         "Unsupported primitive type for mesh batch \\(7\\)\\."},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(MeshBatch::create(format, c.type, nullptr, c.indexed, c.capacity, 0),
                    ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    std::string("^engine::MeshBatch::resize -- ") + c.message + "\n$")
            << c.message;
    // The largest indexed strip still allowed.
    MeshBatch* big = MeshBatch::create(format, MeshBatch::TRIANGLE_STRIP, nullptr, true, 65534, 0);
    EXPECT_EQ(big->vertexCapacity(), 65536u);
    delete big;
}

} // namespace

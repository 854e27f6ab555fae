/*
 * Tests fuel-truck sources seen from a vehicle: the suite adds vehicle 301 with card 777, trucks
 * logging a card under tag 5 and an amount under tag 6, and a vehicle with card 0; a variable of
 * 301 gathers fuellings matching its card from every truck, in time order.
 */
#include <gtest/gtest.h>

#include "tests/app/reports/DatabaseFixture.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Points;
using ReportTests::Shown;
using ReportTests::Source;

class TruckFigures : public ReportTests::DatabaseTest {
protected:
    // Data is added once for the whole suite; each test only reads it.
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        AddObject(301, 777);  // the vehicle
        AddObject(302, 0);    // fuel trucks
        AddObject(303, 0);
        AddObject(304, 0);  // a vehicle without a card
        AddInts(302, 5, {{"2024-01-01 10:00:00", 777}, {"2024-01-01 13:00:00", 777}});
        // The 13:00 amount is logged at 13:00:01, one second after its card reading.
        AddInts(302, 6, {{"2024-01-01 10:00:00", 300}, {"2024-01-01 13:00:01", 80}});
        // Truck 303's 11:00 fuelling went to card 555, so it is not vehicle 301's.
        AddInts(303, 5, {{"2024-01-01 09:00:00", 777}, {"2024-01-01 11:00:00", 555}});
        AddInts(303, 6, {{"2024-01-01 09:00:00", 150}, {"2024-01-01 11:00:00", 40}});
    }
};

TEST_F(TruckFigures, FuellingsOfTheVehicleFromEveryTruckInTimeOrder)
{
    EXPECT_EQ(Shown(*Compute(Source(TruckSerialSource, 0, ValTable, 5, 6), 301)),
              (Points{{"2024-01-01 09:00:00", "303"}, {"2024-01-01 10:00:00", "302"},
                      {"2024-01-01 13:00:00", "302"}}));
    // The 13:00 fuelling has no amount recorded in its own second.
    EXPECT_EQ(Shown(*Compute(Source(TruckFuelSource, 0, ValTable, 5, 6), 301)),
              (Points{{"2024-01-01 09:00:00", "150"}, {"2024-01-01 10:00:00", "300"}}));
    EXPECT_EQ(Shown(*Compute(Source(TruckTimeSource, 0, ValTotal, 5, 6), 301)),
              (Points{{"2024-01-01 10:00:00", "0:07:30"}}));
}

TEST_F(TruckFigures, AVehicleWithoutCardOrRecordGetsNothing)
{
    // 304 has card 0 and 399 was never added; both give an empty series.
    EXPECT_EQ(Shown(*Compute(Source(TruckSerialSource, 0, ValTable, 5, 6), 304)), Points{});
    EXPECT_EQ(Shown(*Compute(Source(TruckSerialSource, 0, ValTable, 5, 6), 399)), Points{});
}

}  // namespace

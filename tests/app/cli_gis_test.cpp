// prisk3k-cli over GIS and CAD data: the kind by extension or --kind gis, a
// CSV told from a plain-text point file by its header, --columns, --layer,
// --angles, the applications, and the refusals with their exit statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/gis_fixtures.hpp"
#include "cli_fixture.hpp"

namespace prisk::cli {
namespace {

using testing::FixtureLayer;
using testing::ReadDataset;
using testing::WriteDataset;

const std::string kGrids = std::string(PRISK_SOURCE_DIR) + "/data/grids";

class CliGisTest : public CliFixture {
 protected:
  CliGisTest() : CliFixture("prisk_cli_gis_") {}

  // Two ROMA40 Gauss-Boaga Est points of the sample data, and a road between them.
  static FixtureLayer Points() {
    FixtureLayer points{"capisaldi", wkbPoint25D, "EPSG:3004", {{"nome", OFTString}}, {}};
    points.features = {{1, {{"nome", "R01"}}, "POINT Z (2310108.845 4638445.792 22.54)"},
                       {2, {{"nome", "R02"}}, "POINT Z (2312692.24 4640776.302 39.12)"}};
    return points;
  }
  void WriteSurvey(const std::string& path) {
    FixtureLayer roads{"strade", wkbLineString25D, "EPSG:3004", {{"nome", OFTString}}, {}};
    roads.features = {{1, {{"nome", "Via Po"}}, "LINESTRING Z (2310108.845 4638445.792 22.54,2312692.24 4640776.302 39.12)"}};
    WriteDataset(path, "GPKG", {Points(), roads});
  }
  std::vector<std::string> Convert(std::vector<std::string> tail) {
    std::vector<std::string> args{"convert",  "--grid",      kGrids + "/F900.GK1", "--from", "ROMA40", "--from-coords",
                                  "plane",    "--to",        "ETRF2000",           "--to-coords", "plane", "--to-zone",
                                  "2",        "--heights"};
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  }
};

TEST_F(CliGisTest, AGeoPackageConvertsIntoTheFormatOfTheResultsPath) {
  WriteSurvey(P("rilievo.gpkg"));
  ASSERT_EQ(Run(Convert({P("rilievo.gpkg"), P("uscita.gpkg")})), kExitOk) << err_.str();
  EXPECT_EQ(err_.str(),
            "[information]\nPROCEDURA TERMINATA CON SUCCESSO:\nELEMENTI SCRITTI:   3\nVERTICI CALCOLATI:   4\n"
            "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  0\n"
            "SISTEMA DICHIARATO NEL FILE: ETRF2000 UTM 33 (EPSG:6708)\n");
  const auto layers = ReadDataset(P("uscita.gpkg"));
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[1].name, "strade");
  EXPECT_EQ(layers[1].features[0].fields.at("nome"), "Via Po");

  // One layer of it into a single-layer format; without --layer refused.
  EXPECT_EQ(Run(Convert({P("rilievo.gpkg"), P("strade.shp")})), kExitMessage);
  EXPECT_NE(err_.str().find("IL FILE DI INPUT CONTIENE 2 STRATI:"), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(P("strade.shp")));
  ASSERT_EQ(Run(Convert({"--layer", "strade", P("rilievo.gpkg"), P("strade.shp")})), kExitOk) << err_.str();
  EXPECT_EQ(ReadDataset(P("strade.shp"))[0].features.size(), 1u);

  // Any extension with --kind gis.
  WriteDataset(P("rilievo.dati"), "GeoJSON", {Points()});
  std::vector<std::string> args = Convert({"--layer", "capisaldi", P("rilievo.dati"), P("punti.fgb")});
  EXPECT_EQ(Run(args), kExitUsage);  // plain text by the extension: --layer refused
  EXPECT_NE(err_.str().find("--layer goes only with GIS data"), std::string::npos);
  args.insert(args.begin() + 1, {"--kind", "gis"});
  EXPECT_EQ(Run(args), kExitOk) << err_.str();
}

// The sample dataset shipped beside the grids converts as the README shows:
// every feature written, its fields and its geometry type kept, and the
// vertices of the bench mark where the batch puts the same point (R03).
TEST_F(CliGisTest, TheShippedSampleConverts) {
  ASSERT_EQ(Run(Convert({"--from-zone", "2", kGrids + "/elementi_roma40_gauss_boaga_est.geojson", P("elementi.gpkg")})),
            kExitOk)
      << err_.str();
  EXPECT_NE(err_.str().find("ELEMENTI SCRITTI:   4\nVERTICI CALCOLATI:   10\n"), std::string::npos) << err_.str();
  const auto layers = ReadDataset(P("elementi.gpkg"));
  ASSERT_EQ(layers.size(), 1u);
  ASSERT_EQ(layers[0].features.size(), 4u);
  EXPECT_EQ(layers[0].features[2].fields.at("tipo"), "particella");
  EXPECT_EQ(layers[0].features[2].wkt.rfind("POLYGON Z ((", 0), 0u) << layers[0].features[2].wkt;

  Write(P("R03.txt"), "R03 4643248.875 2309442.725 30.355\r\n");
  ASSERT_EQ(Run(Convert({"--from-zone", "2", "--kind", "ascii", "--decimal-separator", ".", P("R03.txt"),
                         P("R03_etrf2000.txt")})),
            kExitOk)
      << err_.str();
  const std::string batch = Read(P("R03_etrf2000.txt"));
  EXPECT_NE(batch.find("4643240.473"), std::string::npos) << batch;
  EXPECT_NE(batch.find("289441.887"), std::string::npos) << batch;
  EXPECT_EQ(layers[0].features[3].wkt.rfind("POINT Z (289441.887", 0), 0u) << layers[0].features[3].wkt;
}

// A .csv with a header naming coordinate columns is GIS data; one without is
// a plain-text point file, as before.
TEST_F(CliGisTest, ACsvIsGisDataOnlyWithAHeader) {
  Write(P("punti.csv"), "Punto;Nord;Est;Quota\r\nR01;4638445,792;2310108,845;22,540\r\n");
  ASSERT_EQ(Run(Convert({P("punti.csv"), P("uscita.csv")})), kExitOk) << err_.str();
  const std::string gis = Read(P("uscita.csv"));
  EXPECT_EQ(gis.rfind("Punto;Nord;Est;Quota\r\nR01;", 0), 0u) << gis;
  EXPECT_NE(err_.str().find("IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO:\nLE COORDINATE SONO IN ETRF2000 UTM 33\n"),
            std::string::npos)
      << err_.str();

  Write(P("semplice.csv"), "R01 4638445.792 2310108.845 22.540\r\n");
  ASSERT_EQ(Run(Convert({"--decimal-separator", ".", P("semplice.csv"), P("semplice.txt")})), kExitOk) << err_.str();
  EXPECT_EQ(Read(P("semplice.txt")).rfind("/Epoca Griglie Plan.:", 0), 0u);  // a results file of the batch
  EXPECT_NE(err_.str().find("PUNTI TRATTATI:   1"), std::string::npos);

  // Columns by name, angles as the point files hold them.
  Write(P("geo.csv"), "cod,fi,la,hh\r\nG1,41.5345123,12.2934771,42.315\r\n");
  const std::vector<std::string> geo{"convert", "--grid", kGrids + "/F900.GK1", "--from", "ETRF89", "--from-coords",
                                     "geo", "--to", "ROMA40", "--to-coords", "geo", "--heights",
                                     "--columns", "cod,fi,la,hh", "--angles", "packed", P("geo.csv"), P("roma40.csv")};
  ASSERT_EQ(Run(geo), kExitOk) << err_.str();
  // The same point through the batch prints the same values.
  Write(P("geo.txt"), "G1 41.5345123 12.2934771 42.315\r\n");
  std::vector<std::string> batch = geo;
  batch.erase(batch.end() - 6, batch.end());
  batch.insert(batch.end(), {"--decimal-separator", ".", P("geo.txt"), P("roma40.txt")});
  ASSERT_EQ(Run(batch), kExitOk) << err_.str();
  const std::string line = Read(P("roma40.txt")).substr(Read(P("roma40.txt")).rfind("\r\n G1") + 2);
  std::istringstream fields(line);
  std::vector<std::string> t;
  for (std::string f; fields >> f;) t.push_back(f);
  EXPECT_EQ(Read(P("roma40.csv")), "cod,fi,la,hh\r\nG1," + t[4] + "," + t[5] + "," + t[6] + "\r\n");

  EXPECT_EQ(Run({"convert", "--columns", "a,b", P("geo.csv"), P("x.csv")}), kExitUsage);
  EXPECT_EQ(Run({"convert", "--angles", "sessagesimali", P("geo.csv"), P("x.csv")}), kExitUsage);
}

TEST_F(CliGisTest, TheApplicationsTakeGisDataWithAPlainTextParameterFile) {
  Write(P("doppi.txt"),
        "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
        "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n"
        "A3 4800000.000 1506000.000 4793797.571 1515639.464 1\r\n"
        "A4 4806000.000 1507000.000 4799796.681 1516645.481 1\r\n");
  ASSERT_EQ(Run({"plane-estimate", "--variant", "4", P("doppi.txt"), P("rep.txt"), P("par.txt")}), kExitOk);
  FixtureLayer points{"punti", wkbPoint, "EPSG:3003", {}, {{1, {}, "POINT (1500000 4800000)"}}};
  WriteDataset(P("punti.gpkg"), "GPKG", {points});
  ASSERT_EQ(Run({"plane-apply", P("par.txt"), P("punti.gpkg"), P("uscita.geojson")}), kExitOk) << err_.str();
  EXPECT_EQ(err_.str().rfind("[information]\nPROCEDURA TERMINATA CON SUCCESSO\nAPPLICATI:  4  PARAMETRI\nA:   1  VERTICI\n", 0),
            0u)
      << err_.str();
  // Geographic data is refused by the plane application, plane data by the spatial one.
  WriteDataset(P("geo.gpkg"), "GPKG", {FixtureLayer{"g", wkbPoint, "EPSG:4670", {}, {{1, {}, "POINT (12 42)"}}}});
  EXPECT_EQ(Run({"plane-apply", P("par.txt"), P("geo.gpkg"), P("x.gpkg")}), kExitMessage);
  EXPECT_NE(err_.str().find("HA COORDINATE GEOGRAFICHE:"), std::string::npos);
  EXPECT_EQ(Run({"plane-estimate", "--kind", "gis", "--variant", "4", P("doppi.txt"), P("r.txt"), P("p.txt")}),
            kExitUsage);
}

TEST_F(CliGisTest, BadDataIsNamedAndNothingIsWritten) {
  Write(P("finto.gpkg"), "testo\r\n");
  EXPECT_EQ(Run(Convert({P("finto.gpkg"), P("uscita.gpkg")})), kExitMessage);
  EXPECT_EQ(err_.str().rfind("[warning]\nIL FILE\n" + P("finto.gpkg") + "\nNON E' UN FILE GIS O CAD LEGGIBILE\n", 0), 0u)
      << err_.str();
  Write(P("senza.csv"), "a;b;c\r\n");
  EXPECT_EQ(Run(Convert({"--kind", "gis", P("senza.csv"), P("uscita.csv")})), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nIL FILE\n" + P("senza.csv") +
                            "\nNON HA NELLA RIGA DI INTESTAZIONE I NOMI\nDELLE COLONNE DELLE COORDINATE NORD ED EST\n");
  EXPECT_FALSE(std::filesystem::exists(P("uscita.gpkg")));
  EXPECT_FALSE(std::filesystem::exists(P("uscita.csv")));
}

}  // namespace
}  // namespace prisk::cli

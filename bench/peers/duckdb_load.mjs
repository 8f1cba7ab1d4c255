// Peer for loading a CSV table: DuckDB reads FILE with read_csv into a table on 2 threads and
// counts its rows. Run from a folder where @duckdb/node-api is installed (setup-peers.sh):
// NODE_PATH=CACHE/node/node_modules node duckdb_load.mjs FILE
import { createRequire } from "node:module";

const require = createRequire(process.env.NODE_PATH + "/");
const { DuckDBInstance } = require("@duckdb/node-api");

const file = process.argv[2];
const instance = await DuckDBInstance.create(":memory:", { threads: "2" });
const connection = await instance.connect();
await connection.run(
  `CREATE TABLE loaded AS SELECT * FROM read_csv('${file.replaceAll("'", "''")}', delim=';', header=false)`);
const reader = await connection.runAndReadAll("SELECT count(*) FROM loaded");
console.log(`${reader.getRows()[0][0]} rows`);

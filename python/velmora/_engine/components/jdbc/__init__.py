"""The catalogue as database clients (JDBC) list it."""

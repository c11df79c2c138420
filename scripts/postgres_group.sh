# Sourced, not run: a demo group's set on the PostgreSQL cluster of scripts/with-postgres.sh
# (VELUSERVER_TEST_PG_HOST, _PORT, _DB, _USER), as a second workstation would use it. For the
# PostgreSQL command-line test and bench/run_all.sh.

postgresql_connection=(-h "$VELUSERVER_TEST_PG_HOST" -p "$VELUSERVER_TEST_PG_PORT"
  -U "$VELUSERVER_TEST_PG_USER" -d "$VELUSERVER_TEST_PG_DB")

empty_postgresql() {
  psql -q "${postgresql_connection[@]}" -c 'SET client_min_messages TO warning' \
    -c 'DROP SCHEMA public CASCADE' -c 'CREATE SCHEMA public' >/dev/null
}

# The profile "Gruppe" for the cluster.
write_postgresql_profile() { # profile file
  cat >"$1" <<PROFILE
[Gruppe]
engine=postgresql
host=$VELUSERVER_TEST_PG_HOST
port=$VELUSERVER_TEST_PG_PORT
database=$VELUSERVER_TEST_PG_DB
user=$VELUSERVER_TEST_PG_USER
PROFILE
}

key_of() { # set file, key
  tr -d '\r' <"$1" | sed -n "s/^$2=//p"
}

# A set of the same demo group on profile "Gruppe", with new keys and its own log.
set_on_postgresql() { # source set, target set, log
  tr -d '\r' <"$1" | sed -e 's/^VELUMandKey=.*/VELUMandKey=/' -e 's/^VELUGjKey=.*/VELUGjKey=/' \
    -e 's/^DBProfile=.*/DBProfile=1/' -e 's/^DBProfileName=.*/DBProfileName=Gruppe/' \
    -e 's/^LogName=.*/LogName=0/' -e "s#^LogPath=.*#LogPath=$3#" | sed 's/$/\r/' >"$2"
}

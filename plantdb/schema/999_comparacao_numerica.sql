-- Row-level security lets the planner use a condition of a statement before the row
-- policy (as an index condition or a join's inner index lookup) only when every
-- function of the condition is leakproof. The station's keys are numeric, and the
-- numeric comparisons are not marked so: under the policies of the protected role
-- every lookup by id became a scan of the whole table (a shelf choice went from 0.4
-- to 4 ms, and lookups on the production table grow with it). The comparisons read
-- their two values and answer true or false: they raise no error and write nothing
-- for any value, so they can tell a session nothing of a row the policy hides.
-- Needs the superuser that loads the plant database.
DO $$
DECLARE f text;
BEGIN
  FOREACH f IN ARRAY ARRAY['numeric_eq', 'numeric_ne', 'numeric_lt', 'numeric_le', 'numeric_gt', 'numeric_ge'] LOOP
    EXECUTE format('ALTER FUNCTION pg_catalog.%I(numeric, numeric) LEAKPROOF', f);
  END LOOP;
END $$;

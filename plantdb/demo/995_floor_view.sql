-- The floor view of the demo plant logs in with the demo password.
ALTER ROLE "KALDO_VIEWER" PASSWORD :'demo_password';


            SELECT
                "NAME",
                "DESCRIPTION"
                
            FROM
            (
                VALUES
                (
                    CAST('ABS' AS VARCHAR),
                    CAST('Returns the absolute value of a number.' AS VARCHAR)
                    
                )
                
            ) AS t (
                "NAME",
                "DESCRIPTION"
                
            )
